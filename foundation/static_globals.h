// The static globals of a deliverable: the objects that exist before any code of the
// provider or the service program runs and live until the process ends.
//
// They are built in this order and destroyed in exactly the reverse order:
//   1 the application object                       (destroyed last)
//   2 the CRC-32 lookup table                      (not destroyed)
//   3 the client path table
//   4 the server path table
//   5 the provider path table
//   6 the folder-names table
//   7 the lock table, at most 255 locks            (deletes its locks)
//   8 the operating-system version class           (not destroyed)
//   9 the product identity record
//
// C++ fixes the order of static objects only within one translation unit, so all nine are
// members of one CVyStaticGlobals object, in that order: members are built in declaration
// order and destroyed in reverse. Each deliverable links exactly one unit that defines that
// object and VyGetStaticGlobals (foundation/globals/: vy_globals_provider or
// vy_globals_service); nothing else of the deliverable may be a static object that uses them
// while it is being built.
//
// Platform-free: no Windows header.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "foundation/lock_table.h"
#include "foundation/product_info.h"

// The process's application object: the provider's own (its class derives from the thread
// framework's CVyWinApp, threads/win_app.h, and lives in the provider), or, in the service
// program, a plain one without a name.
class CVyApplicationObject {
public:
    explicit CVyApplicationObject(const char* name = nullptr) : m_name(name ? name : "") {}
    virtual ~CVyApplicationObject() = default;
    CVyApplicationObject(const CVyApplicationObject&) = delete;
    CVyApplicationObject& operator=(const CVyApplicationObject&) = delete;

    virtual const std::string& GetName() const { return m_name; }
    // Called once when the globals begin to go, before any of them is destroyed: the
    // application object, which goes last, gives back what it holds in the others (locks of
    // the lock table). Default: nothing.
    virtual void OnGlobalsEnding() {}

private:
    const std::string m_name;
};

// Makes the application object; called first of all.
using VyApplicationFactory = std::unique_ptr<CVyApplicationObject> (*)();
// Told of each step (1 to 9) when it has been built and when it is about to be destroyed
// (steps 2 and 8 are not destroyed). For tests; the deliverables pass none.
using VyGlobalsStepObserver = void (*)(int step, bool built);

class CVyStaticGlobals {
public:
    // A null factory leaves the application object empty.
    CVyStaticGlobals(teVyDeliverable deliverable, VyApplicationFactory makeApplication,
                     VyGlobalsStepObserver observer = nullptr);
    // Tells the application object that the globals go (OnGlobalsEnding), then destroys them
    // in the reverse order.
    ~CVyStaticGlobals();
    CVyStaticGlobals(const CVyStaticGlobals&) = delete;
    CVyStaticGlobals& operator=(const CVyStaticGlobals&) = delete;

    CVyApplicationObject* GetApplication() const { return m_application.get(); }
    const std::array<std::uint32_t, 256>& GetCRC32Table() const { return m_crc32Table.value; }
    CVyClientPathTable& ClientPath() { return m_clientPath; }
    CVyServerPathTable& ServerPath() { return m_serverPath; }
    CVyProviderPathTable& ProviderPath() { return m_providerPath; }
    CVyFolderNamesTable& FolderNames() { return m_folderNames; }
    CVyLockTable& LockTable() { return m_lockTable; }
    int GetOSClass() const { return m_osClass.value; }
    CVyProductInfo& ProductInfo() { return m_productInfo; }

private:
    // A global of step N: reports to the observer once built and (when destroyed is set)
    // before it goes.
    template <int N, typename T, bool destroyed = true>
    struct Step : T {
        template <typename... Args>
        explicit Step(VyGlobalsStepObserver observer, Args&&... args)
            : T(std::forward<Args>(args)...), observer(observer) {
            if (observer) observer(N, true);
        }
        ~Step() {
            if (destroyed && observer) observer(N, false);
        }
        Step(const Step&) = delete;
        Step& operator=(const Step&) = delete;
        const VyGlobalsStepObserver observer;
    };
    struct CRC32TableRef {
        CRC32TableRef();
        const std::array<std::uint32_t, 256>& value;
    };
    struct OSClass {
        OSClass();
        int value;
    };

    Step<1, std::unique_ptr<CVyApplicationObject>> m_application;
    Step<2, CRC32TableRef, false> m_crc32Table;
    Step<3, CVyClientPathTable> m_clientPath;
    Step<4, CVyServerPathTable> m_serverPath;
    Step<5, CVyProviderPathTable> m_providerPath;
    Step<6, CVyFolderNamesTable> m_folderNames;
    Step<7, CVyLockTable> m_lockTable;
    Step<8, OSClass, false> m_osClass;
    Step<9, CVyProductInfo> m_productInfo;
};

// The deliverable's globals, defined by the one globals unit it links.
CVyStaticGlobals& VyGetStaticGlobals();

// The provider's application object, defined by the provider; its globals unit calls it
// first of all.
std::unique_ptr<CVyApplicationObject> VyCreateProviderApplication();
