// Whole-file writes that never leave a half-written file: the bytes go to a temporary file
// beside the target, which then replaces the target in one step. Internal to the XML
// library; one source per platform.
#pragma once

#include <string>

#include "result/result_codes.h"

// Writes bytes as the complete content of path. 0 on success; K_VYRES_FILEOPEN when the path
// is empty, the temporary file cannot be created or the target cannot be replaced;
// K_VYRES_FAIL when not every byte reached the file. On failure the target is as it was, the
// temporary file is gone and errorText holds the operating system's message for the call that
// failed.
VyResult VyXMLReplaceFile(const std::string& path, const std::string& bytes, std::string& errorText);
