// Where the provider keeps its files: the data folder (the common application-data folder)
// and, below it, the product folder with the settings file, the GUI description and the
// application file.
//
// The folder is found through IVyProviderSystem, the seam of the environment, the shell and
// the registry, so that every fallback can be tested.
//
// Platform-free: no Windows header.
#pragma once

#include <string>

#include "result/result_codes.h"

class IVyProviderSystem {
public:
    virtual ~IVyProviderSystem() = default;
    // The text with its environment variables expanded (at most 250 characters): FALSE when
    // it could not be expanded.
    virtual bool Expand(const std::string& text, std::string& expanded) = 0;
    // The shell's common application-data folder: FALSE when it has none.
    virtual bool CommonAppData(std::string& folder) = 0;
    // A text value of a key: under HKEY_LOCAL_MACHINE (machine TRUE) or HKEY_USERS. keyOpened
    // FALSE when the key could not be opened (error: the system's text of the error).
    virtual bool ReadText(bool machine, const std::string& keyPath, const std::string& name, std::string& value,
                          bool& keyOpened, std::string& error) = 0;
    // The full path of the provider's own file.
    virtual std::string ModulePath() = 0;
};

struct CVyProviderFolders {
    std::string userProfile;
    std::string appData;
    std::string allUsersProfile;
    std::string systemRoot;
    std::string systemDirectory;
    std::string dataFolder;
    std::string registryFolderText;
    std::string lastErrorText;
    std::string moduleFolder;
    std::string productFolder;
    std::string settingsFile;     // product folder\QuellTAPIvox.xml
    std::string guiFile;          // product folder\QuellTAPIvox_GUI.xml
    std::string applicationFile;  // product folder\QuellTAPIvoxAPP.xml
};

// Finds the data folder: the shell's common application-data folder, replaced by the
// machine's "Common AppData" shell folder when that is set; when neither gives one, the
// all-users profile with the second part of the default user's "AppData" shell folder
// ("%USERPROFILE%\Application Data" gives "<all users>\Application Data"). 0, or
// K_VYRES_FAIL when an environment variable could not be expanded (the steps go on).
VyResult VyResolveDataFolder(IVyProviderSystem& system, CVyProviderFolders& folders);
// The product folder and the three file paths below the data folder, for the product name.
void VyBuildProviderPaths(CVyProviderFolders& folders, const std::string& productName);

// The product folder below the data folder that system finds, for the product name: empty
// when no data folder is found.
std::string VyFindProductFolder(IVyProviderSystem& system, const std::string& productName);

// The real system (Windows build only).
IVyProviderSystem* VyNewProviderSystem();
