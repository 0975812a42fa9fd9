# The JDK: javac for the test classes, jni.h for the bridge and libjvm for the JVM tests.
# JNI is looked up in the JDK that javac belongs to, so classes and VM always match.
find_package(Java 17 REQUIRED COMPONENTS Development)
if(NOT DEFINED JAVA_HOME)
  get_filename_component(_gh_javac "${Java_JAVAC_EXECUTABLE}" REALPATH)
  get_filename_component(_gh_jdk_bin "${_gh_javac}" DIRECTORY)
  get_filename_component(JAVA_HOME "${_gh_jdk_bin}" DIRECTORY)
endif()
find_package(JNI REQUIRED COMPONENTS JVM)
include(UseJava)
