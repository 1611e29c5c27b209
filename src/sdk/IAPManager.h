// The in-app purchase bridge: forwards to the store plug-in's native functions and hands the purchase
// result, whole, to the scripts' "_G.ApplePayResult".
#pragma once

#include <string>
#include <vector>

#include "engine/Component.h"

class IAPManager : public Engine::Component {
public:
    IAPManager();
    std::string TypeName() const override { return "IAPManager"; }
    // Creation in the scene: a fresh product list, then the store is prepared. Without the plug-in
    // (any build but iOS) the call raises the missing-implementation error after the list is reset.
    void Awake() override;

    void InitApplePay();
    bool CanPayProduct();
    void GetProductInfo(const std::string& info);
    void BuyProducts(const std::string& productName, const std::string& orderId);
    void TestMessage();
    void SendTextMessge(const std::string& info);

    // Messages from the plug-in.
    void IOS2Game(const std::string& s);
    void ShowProductList(const std::string& s);
    void ProvideContent(const std::string& s);

    std::vector<std::string> productInfo;
};
