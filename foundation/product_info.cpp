#include "foundation/product_info.h"

namespace {

constexpr const char* K_MAKER = "VOSKARI";
constexpr const char* K_FRAMEWORK = "MarloGATE";
constexpr const char* K_FRAMEWORK_VERSION = "V1.0";
constexpr const char* K_FRAMEWORK_ROOT = "Software";
constexpr const char* K_PROVIDER_NAME = "QuellTAPIvox";
constexpr const char* K_SERVICE_NAME = "QuellTAPIvox_CIDservice";
constexpr const char* K_PRODUCT_VERSION = "1.12";

// What sets the two deliverables apart.
struct DeliverableNames {
    const char* secondName;
    const char* productName;
    const char* componentKey;
    const char* fileExtension;
    const char* registryRoot;
    const char* productKeyName;  // null: the product key is joined from the file base name
};

constexpr DeliverableNames K_PROVIDER = {"TOOLS", K_PROVIDER_NAME, "TSP", ".tsp", "SOFTWARE", K_PROVIDER_NAME};
constexpr DeliverableNames K_SERVICE = {K_FRAMEWORK, K_SERVICE_NAME, "GEN", ".exe", K_FRAMEWORK_ROOT, nullptr};

}  // namespace

CVyProductInfo::CVyProductInfo(teVyDeliverable deliverable) : m_deliverable(deliverable) {
    SetFrameworkValues();
    const DeliverableNames& names = deliverable == K_VYDELIVERABLE_SERVICE ? K_SERVICE : K_PROVIDER;
    Set(K_MAKER_NAME, K_MAKER);
    Set(K_SECOND_NAME, names.secondName);
    Set(K_PRODUCT_NAME, names.productName);
    Set(K_FILE_BASE_NAME, names.productName);
    Set(K_COMPONENT_KEY, names.componentKey);
    Set(K_VERSION_KEY, std::string("V") + K_PRODUCT_VERSION);
    Set(K_FILE_EXTENSION, names.fileExtension);
    Set(K_REGISTRY_ROOT, names.registryRoot);
    // The product key is joined from the key name, so the name must be there first.
    if (names.productKeyName) Set(K_PRODUCT_KEY_NAME, names.productKeyName);
    JoinPaths(names.productKeyName ? Get(K_PRODUCT_KEY_NAME) : Get(K_FILE_BASE_NAME));
    Set(K_CALLS_FOLDER, "Calls");
    Set(K_CALL_SUFFIX, "_CALL");
    Set(K_APPLICATION_SUFFIX, "APP");
    Set(K_APPLICATIONS_FOLDER, "Applications");
}

void CVyProductInfo::SetFrameworkValues() {
    Set(K_MAKER_NAME, K_MAKER);
    Set(K_SECOND_NAME, K_FRAMEWORK);
    Set(K_PRODUCT_NAME, K_FRAMEWORK);
    Set(K_FILE_BASE_NAME, K_FRAMEWORK);
    Set(K_COMPONENT_KEY, "TSP");
    Set(K_VERSION_KEY, K_FRAMEWORK_VERSION);
    Set(K_FILE_EXTENSION, ".tsp");
    Set(K_REGISTRY_ROOT, K_FRAMEWORK_ROOT);
    JoinPaths(Get(K_FILE_BASE_NAME));
    Set(K_THEMES_FOLDER, "Themes");
    Set(K_IMAGES_FOLDER, "Images");
    Set(K_GUI_SUFFIX, "_GUI");
    Set(K_CONTACT_SUFFIX, "_CONTACT");
}

void CVyProductInfo::JoinPaths(const std::string& productKeyName) {
    Set(K_FILE_NAME, Get(K_FILE_BASE_NAME) + Get(K_FILE_EXTENSION));
    Join(K_MAKER_KEY, K_REGISTRY_ROOT, Get(K_MAKER_NAME));
    Join(K_PRODUCT_KEY, K_MAKER_KEY, productKeyName);
    Join(K_COMPONENT_PATH, K_PRODUCT_KEY, Get(K_COMPONENT_KEY));
    Join(K_VERSION_PATH, K_COMPONENT_PATH, Get(K_VERSION_KEY));
}

std::string CVyProductInfo::BuildProductFilePath(const std::string& dataFolder, const std::string& suffix) const {
    if (dataFolder.empty()) return std::string();
    const std::string& name = GetFileBaseName();
    return dataFolder + "\\" + name + "\\" + name + suffix + ".xml";
}

std::string CVyProductInfo::BuildSettingsFilePath(const std::string& dataFolder) const {
    return BuildProductFilePath(dataFolder, std::string());
}

std::string CVyProductInfo::BuildGUIFilePath(const std::string& dataFolder) const {
    return BuildProductFilePath(dataFolder, Get(K_GUI_SUFFIX));
}

std::string CVyProductInfo::BuildApplicationFilePath(const std::string& dataFolder) const {
    return BuildProductFilePath(dataFolder, Get(K_APPLICATION_SUFFIX));
}

CVyClientPathTable::CVyClientPathTable() {
    Set(0, K_MAKER);
    Set(1, K_FRAMEWORK);
    Set(2, "Client");
    Set(3, K_FRAMEWORK_VERSION);
    Set(4, K_FRAMEWORK_ROOT);
    Join(5, 4, Get(0));
    Join(6, 5, Get(1));
    Join(7, 6, Get(2));
    Join(8, 7, Get(3));
}

CVyServerPathTable::CVyServerPathTable() {
    Set(0, K_MAKER);
    Set(1, K_FRAMEWORK);
    Set(2, "server");
    Set(3, "Administration");
    Set(4, "Server");
    Set(5, K_FRAMEWORK_VERSION);
    Set(7, K_FRAMEWORK_ROOT);
    Join(8, 7, Get(0));
    Join(9, 8, Get(1));
    Join(10, 9, Get(4));
    Join(11, 10, Get(5));
}

CVyProviderPathTable::CVyProviderPathTable() {
    Set(0, K_MAKER);
    Set(1, K_FRAMEWORK);
    Set(2, "TSP");
    Set(3, K_FRAMEWORK_VERSION);
    Set(4, "MarloGATEtsp");
    Set(5, Get(4) + ".tsp");
    Set(6, "Line");
    Set(7, "NumLines");
    Set(8, K_FRAMEWORK_ROOT);
    Join(9, 8, Get(0));
    Join(10, 9, Get(1));
    Join(11, 10, Get(2));
    Join(12, 11, Get(3));
    Set(13, "ClientPort");
}

CVyFolderNamesTable::CVyFolderNamesTable() {
    const char* const names[] = {K_MAKER, K_FRAMEWORK, "", "Themes", "", "Images",
                                 "",      "_GUI",      "Calls", "_CALL", "APP", "Applications"};
    for (int i = 0; i < K_COUNT; ++i) Set(i, names[i]);
}
