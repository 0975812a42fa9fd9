/*
 * Creates the process-wide director on first use and sets up its networking.
 */
#include "framework/cce/CCEDirector.h"

namespace cce {

CCEDirector* CCEDirector::getInstance() {
    static CCEDirector* d = new CCEDirector();  // never destroyed
    return d;
}

CCEDirector::CCEDirector() {
    initNetwork();
}

}  // namespace cce
