// The constant tables by field name.
#include "shell/Config.h"

// Turns the constant structs of Config.h into lookup maps, so that text naming a field can be
// resolved to the value the program compares against. Each function builds its map on its first
// call and returns a reference to that same map from then on. Keys are field names, not values:
// "selfChannel" yields "brisvane", while looking up "brisvane" finds nothing. A constant added to
// Config.h can't be picked by name until it gets a row here.
const std::map<std::string, std::string>& ChannelTable() {
    static const std::map<std::string, std::string> t = {{"selfChannel", Config_Channel::selfChannel},
                                                         {"tolmar", Config_Channel::tolmar},
                                                         {"ensaro", Config_Channel::ensaro},
                                                         {"ensaro_1", Config_Channel::ensaro_1},
                                                         {"ensaro_2", Config_Channel::ensaro_2},
                                                         {"ensaro_3", Config_Channel::ensaro_3},
                                                         {"pulvik", Config_Channel::pulvik}};
    return t;
}

const std::map<std::string, std::string>& PlatformTable() {
    static const std::map<std::string, std::string> t = {{"selfPlatform", Config_Platform::selfPlatform},
                                                         {"xiao7", Config_Platform::xiao7},
                                                         {"quickPlatform", Config_Platform::quickPlatform},
                                                         {"vosk", Config_Platform::vosk},
                                                         {"yuenan", Config_Platform::yuenan}};
    return t;
}

// Two rows have a key that differs from the value: "android_vosk_hftest" yields "android_hftest"
// and "ios1" yields "derwick", so a key can't stand in for its value.
const std::map<std::string, std::string>& SubChannelTable() {
    static const std::map<std::string, std::string> t = {
        {"test", Config_subChannel::test},
        {"testHF", Config_subChannel::testHF},
        {"ios_vosk", Config_subChannel::ios_vosk},
        {"win_vosk", Config_subChannel::win_vosk},
        {"android_vosk", Config_subChannel::android_vosk},
        {"android_vosk_hftest", Config_subChannel::android_vosk_hftest},
        {"graden", Config_subChannel::graden},
        {"az_k19qt", Config_subChannel::az_k19qt},
        {"ios_k19qt", Config_subChannel::ios_k19qt},
        {"ios1", Config_subChannel::ios1}};
    return t;
}
