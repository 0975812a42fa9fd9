/*
 * Creates controllers through the class registry by name and checks which class answers, what a
 * new object holds and what a failed lookup gives. The tests reach the controller by its
 * registered text, never by its type. Each object arrives with one reference, which the test gives
 * back with release().
 */
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

#include "framework/cce/CCEComponent.h"

TEST(RegistryTest, CreatesAControllerOfAnotherLibraryByName) {
    CCEComponent* c = CCEComponent::createObject("RegisteredController");
    ASSERT_NE(c, nullptr);
    EXPECT_NE(dynamic_cast<cce::CCEController*>(c), nullptr);
    EXPECT_EQ(c->GetClassInfo()->m_className, "RegisteredController");
    EXPECT_EQ(c->getReferenceCount(), 1u);
    EXPECT_EQ(c->m_reader, nullptr);
    c->release();
}

TEST(RegistryTest, FirstRegistrationOfANameWins) {
    CCEComponent* c = CCEComponent::createObject("RegisteredController");
    ASSERT_NE(c, nullptr);
    // the shadow class registered the same name later: its record was ignored
    EXPECT_EQ(c->GetClassInfo(), CCEComponent::registry().at("RegisteredController"));
    CCEComponent* again = CCEComponent::createObject("RegisteredController");
    EXPECT_EQ(typeid(*c), typeid(*again));
    // typeid names are implementation-defined, so this looks for a part of the name instead of
    // comparing it whole.
    EXPECT_EQ(std::string(typeid(*c).name()).find("Shadow"), std::string::npos);
    again->release();
    c->release();
}

TEST(RegistryTest, UnknownNamesAndMissingFactoriesGiveNull) {
    // The match is exact, down to case and a trailing blank. NoFactoryController does have a
    // record, but its factory is null.
    for (const char* name :
         {"", "registeredcontroller", "RegisteredController ", "NoFactoryController", "Nope"})
        EXPECT_EQ(CCEComponent::createObject(std::string(name)), nullptr) << name;
}

TEST(RegistryTest, BaseComponentRegistersItselfAndNullIsIgnored) {
    size_t before = CCEComponent::registry().size();
    EXPECT_TRUE(Register(nullptr));
    EXPECT_EQ(CCEComponent::registry().size(), before);
    CCEComponent* c = CCEComponent::createObject("CCEComponent");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetClassInfo(), &CCEComponent::ms_classinfo);
    c->release();
}
