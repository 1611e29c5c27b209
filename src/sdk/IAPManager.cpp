// The in-app purchase bridge's native calls and plug-in messages.
#include "sdk/IAPManager.h"

#include "engine/Debug.h"
#include "engine/Native.h"
#include "lua/LuaCaller.h"

using Engine::Native::CallIosFunction;

// Ties three message names to the methods that take them, so the plug-in reaches this object by
// name. The names are the contract with the plug-in: rename one here alone and its message no
// longer finds a handler.
IAPManager::IAPManager() {
    using Engine::MessageArg;
    using Engine::MessageString;
    RegisterMessage("IOS2Game", [this](const MessageArg& a) { IOS2Game(MessageString(a)); });
    RegisterMessage("ShowProductList", [this](const MessageArg& a) { ShowProductList(MessageString(a)); });
    RegisterMessage("ProvideContent", [this](const MessageArg& a) { ProvideContent(MessageString(a)); });
}

void IAPManager::Awake() {
    // Emptied before the native call, so an entry that ShowProductList adds during that call is
    // not wiped.
    productInfo = {};
    CallIosFunction("InitIAPManager");
}

// Makes the same native call as Awake but keeps the entries already in productInfo.
void IAPManager::InitApplePay() {
    CallIosFunction("InitIAPManager");
}

bool IAPManager::CanPayProduct() {
    auto result = CallIosFunction("IsProductAvailable");
    // get_if gives null when the answer holds no bool, so such an answer counts as "cannot pay".
    const bool* available = std::get_if<bool>(&result);
    return available && *available;
}

void IAPManager::GetProductInfo(const std::string& info) {
    CallIosFunction("RequstProductInfo", {info});
}

void IAPManager::BuyProducts(const std::string& productName, const std::string& orderId) {
    CallIosFunction("BuyProduct", {productName, orderId});
}

void IAPManager::TestMessage() {
    CallIosFunction("TestMsg");
}

void IAPManager::SendTextMessge(const std::string& info) {
    CallIosFunction("TestSendString", {info});
}

void IAPManager::IOS2Game(const std::string& s) {
    Engine::Debug::Log("the Message from ios : " + s);
}

void IAPManager::ShowProductList(const std::string& s) {
    // Appends the text as it came, duplicates included.
    productInfo.push_back(s);
}

void IAPManager::ProvideContent(const std::string& s) {
    // The result (a receipt, say) is the scripts' to read; it is never logged.
    LuaCaller::Instance().CallApplePayResult(s);
}
