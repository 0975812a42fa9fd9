/*
 * Lists the service's products and runs one purchase at a time. A click on a row posts the product
 * with the first payment type, and the reply names the function that carries out the payment. The
 * product stays pending until a bus callback arrives or the request fails; meanwhile other clicks
 * are refused and closing asks for confirmation. A success callback marks the user dirty, so the
 * "refreshData" posted on exit makes the bottom bar fetch the new score.
 */
#include "lobby/ChargeController.h"

#include "app/CCEManager.h"
#include "app/ConfirmController.h"
#include "app/FunctionFactory.h"
#include "app/GameService.h"
#include "app/JsonUtil.h"
#include "app/MessageController.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/NotificationCenter.h"
#include "engine/ui/ListView.h"
#include "framework/cce/CCEDirector.h"
#include "framework/cce/CCEReader.h"
#include "lobby/HallScreen.h"

CCE_IMPLEMENT_CLASS(ChargeController)

void ChargeController::onEnter() {
    cce::CCEController::onEnter();
    m_listView = m_reader ? m_reader->get<engine::ui::ListView>("listView") : nullptr;
    hallscreen::setUpVerticalList(m_listView);
    if (engine::ui::Widget* close = m_reader ? m_reader->getWidget("close") : nullptr) {
        close->addClickEventListener([this](engine::Ref*) {
            engine::Node* dialog = getOwner();
            if (!dialog) return;
            // Read at click time: with no purchase pending the dialog closes without a question.
            if (!m_product) {
                dialog->removeFromParent();
                return;
            }
            // The dialog may be gone before the question is answered. The answer therefore holds a
            // weak reference and does not capture this, which removing the dialog may destroy.
            engine::WeakRef<engine::Node> weak(dialog);
            ConfirmController::confirm(dialog, hallscreen::text("msg36"), [weak](engine::Ref*) {
                if (engine::Node* d = weak.get()) d->removeFromParent();
                // a copy: a payment function may change the list
                std::vector<std::string> names;
                // Each payment type is told to cancel, not just the first one used for the
                // purchase.
                for (Payment* p : CCEManager::getInstance()->payments)
                    if (p) names.push_back(p->name);
                for (const std::string& name : names) hallscreen::invokeServiceAction(name, "cancel");
            });
        });
    }
    loadCharge();
    auto* bus = fn::FunctionFactory::getInstance();
    // Ends the pending purchase whatever the argument says; the two callbacks below look for their
    // success word first.
    bus->addFunction("iap_exit", this, [this](std::string) {
        onPayFault();
        return std::string();
    });
    // Registered with this as owner; onExit removes it by the same name and owner, since the
    // lambda uses this object.
    bus->addFunction("weixin_callback", this, [this](std::string argument) {
        onPayCallback(argument, "weixinPaySuccess");
        return std::string();
    });
    bus->addFunction("pay_callback", this, [this](std::string argument) {
        onPayCallback(argument, "paySuccess");
        return std::string();
    });
    m_product = nullptr;
}

void ChargeController::onPayCallback(const std::string& argument, const char* success) {
    // Only the piece before the first blank counts: "paySuccess 12" matches "paySuccess", while
    // "paySuccessful" does not.
    if (hallscreen::firstPiece(argument) == success) {
        CCEManager* m = CCEManager::getInstance();
        m->adTypes.clear();
        m->userDirty = true;
    }
    // Success or not, the purchase is over and another product may be chosen.
    onPayFault();
}

void ChargeController::onExit() {
    auto* bus = fn::FunctionFactory::getInstance();
    bus->removeFunction("weixin_callback", this);
    bus->removeFunction("iap_exit", this);
    bus->removeFunction("pay_callback", this);
    // Sent even when nothing was bought; observers then redraw from the user they already have.
    engine::NotificationCenter::getInstance()->postNotification("refreshData");
    cce::CCEDirector::getInstance()->cancelHttpRequest(this);
    cce::CCEController::onExit();
}

void ChargeController::loadCharge() {
    CCEManager::getInstance()->onProducts(
        gameservice::kProducts, this,
        [this](std::vector<Product*>& products) { loadChargeResult(products); });
}

void ChargeController::loadChargeResult(std::vector<Product*>& products) {
    engine::log("loadActivityResult");
    if (!m_listView) return;
    // Makes a repeated load replace the rows instead of adding to them.
    m_listView->removeAllItems();
    for (Product* product : products) {
        if (!product) continue;
        engine::Node* item = hallscreen::addListItem(m_listView, "layout/charge_item.cce", nullptr);
        cce::CCEReader* reader = hallscreen::readerOf(item);
        // The row is already in the list at this point; without a reader it stays there unfilled.
        if (!reader) continue;
        if (engine::Label* title = reader->getLabel("title")) title->setString(product->title);
        if (engine::Label* detail = reader->getLabel("detail")) detail->setString(product->description);
        if (engine::ui::Widget* visit = reader->getWidget("visit")) {
            visit->setUserData(product);
            // The row keeps a raw pointer, so the products must outlive the rows that show them.
            visit->addClickEventListener([this, product](engine::Ref*) {
                engine::log("visit");
                onChargeClicked(product);
            });
        }
    }
    hallscreen::fitInnerHeight(m_listView);
}

void ChargeController::onChargeClicked(Product* product) {
    if (!product) return;
    if (m_product) {
        MessageController::tip(getOwner(), hallscreen::text("msg4"));
        return;
    }
    CCEManager* m = CCEManager::getInstance();
    // Tested before m_product is set, so a missing payment type does not block the next click.
    if (m->payments.empty() || !m->payments[0]) {
        engine::log("invalid payment type");
        return;
    }
    const std::string payType = m->payments[0]->name;
    engine::log("payment type %s", payType.c_str());
    // Set before the request goes out, so a second click during the wait is already refused.
    m_product = product;
    cce::CCEDirector::getInstance()->httpPostGetJson(
        gameservice::kPay,
        {{"itemId", std::to_string(product->id)}, {"itemType", "product"}, {"payType", payType}},
        [this](int status, rapidjson::Document& doc) {
            engine::log("result %d", status);
            if (status == 200 && doc.IsObject()) {
                // The product stays pending after this call, because the outcome comes later
                // through one of the bus functions.
                hallscreen::invokeServiceAction(JsonUtil::getString(doc, "action"),
                                                JsonUtil::getString(doc, "actionArg"));
                return;
            }
            // nothing was opened: a new product may be chosen
            onPayFault();
            MessageController::show(getOwner(), hallscreen::text("msg3"));
        },
        this);
}
