/*
 * Finds the data folder by trying sources in order and derives the product's paths from it. The
 * shell's answer comes first, a machine-wide registry value overrides it, and only when both leave
 * the folder empty is one put together from the all-users profile. VyBuildProviderPaths merely
 * joins strings, so it has to run after VyResolveDataFolder.
 */
#include "tsp/provider_folders.h"

namespace {

constexpr const char* kMachineShellFolders = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
constexpr const char* kDefaultUserShellFolders =
    ".DEFAULT\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

}  // namespace

VyResult VyResolveDataFolder(IVyProviderSystem& system, CVyProviderFolders& folders) {
    VyResult result = K_VYRES_OK;
    folders.dataFolder.clear();
    const struct {
        const char* variable;
        std::string* member;
    } variables[] = {{"%USERPROFILE%", &folders.userProfile},
                     {"%AppData%", &folders.appData},
                     {"%ALLUSERSPROFILE%", &folders.allUsersProfile},
                     {"%SystemRoot%", &folders.systemRoot},
                     {"%SystemDirectory%", &folders.systemDirectory}};
    // A variable that cannot be expanded only marks the result; the remaining ones and the folder
    // search still run, so K_VYRES_FAIL can come with a usable data folder.
    for (const auto& v : variables) {
        if (!system.Expand(v.variable, *v.member)) {
            result = K_VYRES_FAIL;
        }
    }
    std::string common;
    if (system.CommonAppData(common)) {
        folders.dataFolder = common;
    }
    const std::string module = system.ModulePath();
    const std::size_t slash = module.find_last_of('\\');
    // "C:\App\x.tsp" gives "C:\App"; a path without a backslash, or an empty one, gives an empty
    // folder.
    folders.moduleFolder = slash == std::string::npos ? std::string() : module.substr(0, slash);

    bool opened = false;
    std::string error;
    if (system.ReadText(true, kMachineShellFolders, "Common AppData", folders.registryFolderText, opened, error)) {
        std::string expanded;
        // If the expansion fails, the folder from the shell stays in force.
        if (system.Expand(folders.registryFolderText, expanded)) {
            folders.dataFolder = expanded;
        }
    }
    if (!folders.dataFolder.empty()) {
        return result;
    }
    std::string value;
    if (!system.ReadText(false, kDefaultUserShellFolders, "AppData", value, opened, error)) {
        // The error text is kept only when the key itself could not be opened; a missing value
        // under an open key leaves lastErrorText as it was.
        if (!opened) {
            folders.lastErrorText = error;
        }
        return result;
    }
    folders.registryFolderText = value;
    // "%USERPROFILE%\Application Data": the part after the first backslash, up to the next.
    const std::size_t first = value.find('\\');
    std::string part = first == std::string::npos ? std::string() : value.substr(first + 1);
    const std::size_t next = part.find('\\');
    if (next != std::string::npos) {
        part.resize(next);
    }
    // "%USERPROFILE%\AppData\Roaming" leaves "AppData\Roaming" after the first cut and "AppData"
    // after the second.
    folders.dataFolder = folders.allUsersProfile + "\\" + part;
    return result;
}

void VyBuildProviderPaths(CVyProviderFolders& folders, const std::string& productName) {
    folders.productFolder = folders.dataFolder + "\\" + productName;
    folders.settingsFile = folders.productFolder + "\\" + productName + ".xml";
    folders.guiFile = folders.productFolder + "\\" + productName + "_GUI.xml";
    folders.applicationFile = folders.productFolder + "\\" + productName + "APP" + ".xml";
}

std::string VyFindProductFolder(IVyProviderSystem& system, const std::string& productName) {
    CVyProviderFolders folders;
    VyResolveDataFolder(system, folders);
    // Joining onto an empty data folder would give a path that starts at the root, so the search
    // ends here. The result of the resolve step is not needed: the folder alone decides.
    if (folders.dataFolder.empty()) {
        return std::string();
    }
    VyBuildProviderPaths(folders, productName);
    return folders.productFolder;
}
