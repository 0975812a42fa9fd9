// Text widgets: a text in a font (Text), a text field for typing (TextField), a bitmap-font text
// (TextBMFont) and a character-atlas text (TextAtlas). Their size follows the text unless fixed.
#pragma once

#include <functional>
#include <string>

#include "engine/IMEDispatcher.h"
#include "engine/Label.h"
#include "engine/LabelAtlas.h"
#include "engine/ui/Widget.h"

namespace engine {
namespace ui {

class Text : public Widget {
  public:
    static Text* create();
    static Text* create(const std::string& text, const std::string& fontName, float fontSize);
    const char* kindName() const override { return "Text"; }

    void setString(const std::string& text);
    const std::string& getString() const { return label_->getString(); }
    int getStringLength() const { return label_->getStringLength(); }
    void setFontSize(float size);
    float getFontSize() const { return label_->getSystemFontSize(); }
    void setFontName(const std::string& name);
    const std::string& getFontName() const { return label_->getSystemFontName(); }
    void setTextColor(const Color4B& c) { label_->setTextColor(c); }
    const Color4B& getTextColor() const { return label_->getTextColor(); }
    void setTextHorizontalAlignment(TextHAlignment a) { label_->setHorizontalAlignment(a); }
    TextHAlignment getTextHorizontalAlignment() const { return label_->getHorizontalAlignment(); }
    void setTextVerticalAlignment(TextVAlignment a) { label_->setVerticalAlignment(a); }
    TextVAlignment getTextVerticalAlignment() const { return label_->getVerticalAlignment(); }
    // Wraps the text in this area (and fixes the size to it).
    void setTextAreaSize(const Size& size);
    Size getTextAreaSize() const { return label_->getDimensions(); }
    void enableShadow(const Color4B& color = Color4B(0, 0, 0, 255), const Size& offset = Size(2, -2)) {
        label_->enableShadow(color, offset);
    }
    void enableOutline(const Color4B& color, int size = 1) { label_->enableOutline(color, size); }
    void disableEffect() { label_->disableEffects(); }
    Label* getVirtualRenderer() const { return label_.get(); }

    Size getVirtualRendererSize() const override { return label_->getContentSize(); }
    void ignoreContentAdaptWithSize(bool ignore) override;

  protected:
    Text();
    bool init() override;
    void onSizeChanged() override;
    void textChanged();

    RefPtr<Label> label_;
};

class TextField : public Widget, public IMEDelegate {
  public:
    enum class EventType { ATTACH_WITH_IME, DETACH_WITH_IME, INSERT_TEXT, DELETE_BACKWARD };
    using ccTextFieldCallback = std::function<void(Ref*, EventType)>;

    static TextField* create();
    static TextField* create(const std::string& placeholder, const std::string& fontName, float fontSize);
    ~TextField() override;
    const char* kindName() const override { return "TextField"; }

    // Cut to the maximum length when that is on.
    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    // Characters (not bytes) of the text.
    int getStringLength() const;
    void setPlaceHolder(const std::string& text);
    const std::string& getPlaceHolder() const { return placeholder_; }
    void setPlaceHolderColor(const Color4B& c);
    const Color4B& getPlaceHolderColor() const { return placeholderColor_; }
    void setTextColor(const Color4B& c);
    const Color4B& getTextColor() const { return textColor_; }
    void setFontSize(float size);
    float getFontSize() const { return label_->getSystemFontSize(); }
    void setFontName(const std::string& name);
    const std::string& getFontName() const { return label_->getSystemFontName(); }
    void setTextHorizontalAlignment(TextHAlignment a) { label_->setHorizontalAlignment(a); }
    void setTextVerticalAlignment(TextVAlignment a) { label_->setVerticalAlignment(a); }
    void setTextAreaSize(const Size& size);

    void setMaxLengthEnabled(bool enabled);
    bool isMaxLengthEnabled() const { return maxLengthEnabled_; }
    // Characters; turns the limit on.
    void setMaxLength(int length);
    int getMaxLength() const { return maxLength_; }
    void setPasswordEnabled(bool enabled);
    bool isPasswordEnabled() const { return password_; }
    // Shown once per typed character while the password mode is on ("*" by default).
    void setPasswordStyleText(const std::string& pattern);
    const std::string& getPasswordStyleText() const { return pattern_; }
    // What the field shows: the placeholder while empty, the masked text in password mode.
    const std::string& getRenderedText() const { return label_->getString(); }
    bool isShowingPlaceHolder() const { return text_.empty(); }

    // Opens and closes the keyboard for this field (a touch on the field opens it).
    void attachWithIME();
    void didNotSelectSelf();
    void detachWithIME();
    bool getAttachWithIME() const;
    void addEventListener(ccTextFieldCallback callback) { callback_ = std::move(callback); }

    // Keyboard input; a line break closes the keyboard instead.
    void insertText(const std::string& text) override;
    void deleteBackward() override;
    void didDetachWithIME() override;
    void onExit() override;

    Label* getVirtualRenderer() const { return label_.get(); }
    Size getVirtualRendererSize() const override { return label_->getContentSize(); }
    void ignoreContentAdaptWithSize(bool ignore) override;

  protected:
    TextField();
    bool init() override;
    void onSizeChanged() override;
    void releaseUpEvent() override;
    void refresh();
    void emit(EventType t);

    RefPtr<Label> label_;
    std::string text_;
    std::string placeholder_;
    Color4B placeholderColor_ = Color4B(127, 127, 127, 255);
    Color4B textColor_;
    bool maxLengthEnabled_ = false;
    int maxLength_ = 0;
    bool password_ = false;
    std::string pattern_ = "*";
    ccTextFieldCallback callback_;
};

class TextBMFont : public Widget {
  public:
    static TextBMFont* create();
    static TextBMFont* create(const std::string& text, const std::string& fntFile);
    const char* kindName() const override { return "TextBMFont"; }

    // False (nothing shown) when the font file cannot be read.
    bool setFntFile(const std::string& fntFile);
    const std::string& getFntFile() const { return fntFile_; }
    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    // Null without a font.
    Label* getVirtualRenderer() const { return label_.get(); }
    Size getVirtualRendererSize() const override;

  protected:
    TextBMFont();
    bool init() override;
    std::string fntFile_;
    std::string text_;
    RefPtr<Label> label_;
};

class TextAtlas : public Widget {
  public:
    static TextAtlas* create();
    static TextAtlas* create(const std::string& text, const std::string& charMapFile, int itemWidth,
                             int itemHeight, const std::string& startCharMap);
    const char* kindName() const override { return "TextAtlas"; }

    // The first character of startCharMap is the atlas's first cell.
    void setProperty(const std::string& text, const std::string& charMapFile, int itemWidth, int itemHeight,
                     const std::string& startCharMap);
    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    const std::string& getCharMapFile() const { return charMapFile_; }
    // Null when the atlas image cannot be loaded.
    LabelAtlas* getVirtualRenderer() const { return atlas_.get(); }
    Size getVirtualRendererSize() const override;

  protected:
    TextAtlas();
    bool init() override;
    std::string text_, charMapFile_;
    RefPtr<LabelAtlas> atlas_;
};

}  // namespace ui
}  // namespace engine
