// The known channel, platform and sub-channel values builds and scripts tell each other apart by.
#pragma once

#include <map>
#include <string>

struct Config_Channel {
    static inline const std::string selfChannel = "brisvane";
    static inline const std::string tolmar = "tolmar";
    static inline const std::string ensaro = "ensaro";
    static inline const std::string ensaro_1 = "ensaro_1";
    static inline const std::string ensaro_2 = "ensaro_2";
    static inline const std::string ensaro_3 = "ensaro_3";
    static inline const std::string pulvik = "pulvik";
};

struct Config_Platform {
    static inline const std::string selfPlatform = "brisvane";
    static inline const std::string xiao7 = "xiao7";
    static inline const std::string quickPlatform = "quick";
    static inline const std::string vosk = "vosk";
    static inline const std::string yuenan = "yuenan";
};

struct Config_subChannel {
    static inline const std::string test = "test";
    static inline const std::string testHF = "testHF";
    static inline const std::string ios_vosk = "ios_vosk";
    static inline const std::string win_vosk = "win_vosk";
    static inline const std::string android_vosk = "android_vosk";
    static inline const std::string android_vosk_hftest = "android_hftest";  // the value lacks "vosk"
    static inline const std::string graden = "graden";
    static inline const std::string az_k19qt = "az_k19qt";
    static inline const std::string ios_k19qt = "ios_k19qt";
    static inline const std::string ios1 = "derwick";  // the value differs from the field name
};

// Each table by field name, so a settings file picks a row by naming its field.
const std::map<std::string, std::string>& ChannelTable();
const std::map<std::string, std::string>& PlatformTable();
const std::map<std::string, std::string>& SubChannelTable();
