/*
 * Turns each storage operation into one blank-separated text command for the Java service, with
 * values in Base64 so that blanks or raw bytes in them cannot break the command.
 */
#include "app/ProtectedStorage.h"

#include "app/FunctionFactory.h"
#include "engine/Base64.h"

bool ProtectedStorage::available() {
    return fn::FunctionFactory::getInstance()->containsJavaFunction(kService);
}

void ProtectedStorage::set(const std::string& key, const std::string& value) {
    fn::FunctionFactory::getInstance()->invokeJava(kService,
                                                   "set " + key + " " + engine::base64::encode(value));
}

std::string ProtectedStorage::get(const std::string& key) {
    std::string coded = fn::FunctionFactory::getInstance()->invokeJava(kService, "get " + key);
    std::string value;
    // A reply that does not decode gives the same "" as an empty stored value.
    if (!engine::base64::decode(coded, &value)) return "";
    return value;
}

void ProtectedStorage::remove(const std::string& key) {
    fn::FunctionFactory::getInstance()->invokeJava(kService, "remove " + key);
}
