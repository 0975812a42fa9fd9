// The OK/cancel question of "layout/confirm.cce": the label "msg" shows the text of the root's
// user data; "ok" and "cancel" close the dialog, then run their callback with the pressed button.
#pragma once

#include <string>

#include "app/DialogText.h"
#include "framework/cce/CCEComponent.h"

namespace engine {
class Node;
}

class ConfirmController : public cce::CCEController {
    CCE_DECLARE_CLASS(ConfirmController)
  public:
    // Opens "layout/confirm.cce" under the parent with the text and sets the dialog's okCallback;
    // the dialog's root, or null.
    static engine::Node* confirm(engine::Node* parent, const std::string& text, DialogCallback onOk);

    void onEnter() override;

    // Either may be empty: its button then only closes the dialog.
    DialogCallback okCallback;
    DialogCallback cancelCallback;

  private:
    void onButton(engine::Ref* button, bool ok);
};
