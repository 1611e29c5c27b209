// A bundle file whose transfer failed in the current pass: its URL, destination and manifest entry.
#pragma once

#include <string>
#include <utility>

#include "hotupdate/XmlClass.h"

struct FailedFiles {
    FailedFiles() = default;
    FailedFiles(std::string url_, std::string savePath_, XmlClass xmlClass_)
        : url(std::move(url_)), savePath(std::move(savePath_)), xmlClass(std::move(xmlClass_)) {}

    std::string url;
    std::string savePath;
    XmlClass xmlClass;
};
