// String tables: named key/value tables read from the "Property" elements of layouts.
#include "framework/cce/CCEDirector.h"
#include "framework/cce/CCEReader.h"
#include "framework/cce/StringUtil.h"

namespace cce {

void CCEDirector::loadResource(const std::string& name, const std::string& layout) {
    if (m_resources.count(name)) return;  // the first load of a name wins
    CCEReader* reader = CCEReader::create();
    reader->load(nullptr, layout);
    // a table whose file did not load is not registered, so a later load can still succeed
    if (reader->getFilesLoaded() == 0) return;
    reader->retain();  // held for the rest of the process
    m_resources[name] = reader;
}

std::string CCEDirector::getResource(const std::string& name, const std::string& key) {
    auto it = m_resources.find(name);
    return it == m_resources.end() ? std::string() : it->second->getProperty(key);
}

int CCEDirector::getResourceInt(const std::string& name, const std::string& key) {
    auto it = m_resources.find(name);
    return it == m_resources.end() ? 0 : StringUtil::stringToInt(it->second->getProperty(key));
}

}  // namespace cce
