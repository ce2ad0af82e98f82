#include "foundation/static_globals.h"

#include "foundation/crc32.h"
#include "foundation/os_version.h"

CVyStaticGlobals::CRC32TableRef::CRC32TableRef() : value(VyCRC32Table()) {}

CVyStaticGlobals::OSClass::OSClass() : value(VyGetOSClass()) {}

CVyStaticGlobals::CVyStaticGlobals(teVyDeliverable deliverable, VyApplicationFactory makeApplication,
                                   VyGlobalsStepObserver observer)
    : m_application(observer, makeApplication ? makeApplication() : nullptr),
      m_crc32Table(observer),
      m_clientPath(observer),
      m_serverPath(observer),
      m_providerPath(observer),
      m_folderNames(observer),
      m_lockTable(observer, K_VYLOCKTABLE_DEFAULT_MAXIMUM),
      m_osClass(observer),
      m_productInfo(observer, deliverable) {}

CVyStaticGlobals::~CVyStaticGlobals() {
    if (m_application) m_application->OnGlobalsEnding();
}
