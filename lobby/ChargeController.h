// The charge dialog: the service's products, a purchase opened with the first payment type and
// handed to the function the service names, payment results through bus callbacks.
#pragma once
#include <vector>

#include "framework/cce/CCEComponent.h"

struct Product;
namespace engine {
namespace ui {
class ListView;
}
}  // namespace engine

class ChargeController : public cce::CCEController {
    CCE_DECLARE_CLASS(ChargeController)
  public:
    void onEnter() override;
    void onExit() override;
    virtual void loadCharge();
    virtual void loadChargeResult(std::vector<Product*>& products);
    virtual void onChargeClicked(Product* product);
    void onPayFault() { m_product = nullptr; }
    Product* getPendingProduct() const { return m_product; }

  private:
    void onPayCallback(const std::string& argument, const char* success);
    engine::ui::ListView* m_listView = nullptr;
    Product* m_product = nullptr;
};
