// Names of table-driven cases for GoogleTest: the case's reason with every character that
// is no letter or digit dropped and the next letter raised.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

// The fourth argument of INSTANTIATE_TEST_SUITE_P for a case type with a `why` text.
struct CaseName {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        std::string name;
        bool raise = true;
        for (const char c : std::string(info.param.why)) {
            if (!std::isalnum(static_cast<unsigned char>(c))) {
                raise = true;
                continue;
            }
            name.push_back(raise ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c);
            raise = false;
        }
        return name;
    }
};
