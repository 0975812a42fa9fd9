/*
 * Implements four text widgets that wrap a label and pass its measured size to Widget whenever the
 * text or font changes. Text keeps its string in the label itself; the others keep their own copy,
 * because the label may show something else or may not exist. TextField also takes keyboard input:
 * a release on the field attaches it to the IMEDispatcher, insertText and deleteBackward edit the
 * text, and refresh rebuilds what is shown before the listener is told.
 */
#include "engine/ui/Text.h"

#include "engine/Log.h"

namespace engine {
namespace ui {

namespace {

const char* const kDefaultFont = "arial";
constexpr float kDefaultFontSize = 10;

// Byte offsets where the UTF-8 characters of s start.
std::vector<size_t> charStarts(const std::string& s) {
    std::vector<size_t> starts;
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped; any other byte starts a
    // character. The bytes 61 C3 A9 ("a" and an accented e) give the offsets 0 and 1.
    for (size_t i = 0; i < s.size(); ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) starts.push_back(i);
    return starts;
}

std::string firstChars(const std::string& s, size_t n) {
    std::vector<size_t> starts = charStarts(s);
    // starts[n] is the offset just after the first n characters, so the cut never splits one. With
    // offsets 0, 1, 3 and n = 2 the first 3 bytes remain; n = 0 gives an empty string.
    return n >= starts.size() ? s : s.substr(0, starts[n]);
}

}  // namespace

// ------------------------------------------------------------------ Text

Text::Text() = default;

Text* Text::create() {
    auto* t = new Text();
    t->init();
    t->autorelease();
    return t;
}

Text* Text::create(const std::string& text, const std::string& fontName, float fontSize) {
    Text* t = create();
    t->setFontName(fontName);
    t->setFontSize(fontSize);
    t->setString(text);
    return t;
}

bool Text::init() {
    ignoreSize_ = true;
    // The setters and the size query use the label without a null check, so it has to exist before
    // any of them runs.
    label_ = Label::createWithSystemFont("", kDefaultFont, kDefaultFontSize);
    textChanged();
    return true;
}

void Text::textChanged() {
    updateSizeFromContent(getVirtualRendererSize());
}

void Text::setString(const std::string& text) {
    label_->setString(text);
    textChanged();
}

void Text::setFontSize(float size) {
    label_->setSystemFontSize(size);
    textChanged();
}

void Text::setFontName(const std::string& name) {
    label_->setSystemFontName(name);
    textChanged();
}

// A zero size undoes a fixed area and lets the widget follow its text again.
void Text::setTextAreaSize(const Size& size) {
    label_->setDimensions(size.width, size.height);
    if (size == Size::ZERO) {
        ignoreContentAdaptWithSize(true);
        return;
    }
    // Cleared before setContentSize, which otherwise would only remember the size and not apply
    // it.
    ignoreSize_ = false;
    setContentSize(size);
}

void Text::ignoreContentAdaptWithSize(bool ignore) {
    // The wrap area goes first, because Widget's version measures the label at once and would get
    // the wrapped size instead of the natural one.
    if (ignore) label_->setDimensions(0, 0);
    Widget::ignoreContentAdaptWithSize(ignore);
}

void Text::onSizeChanged() {
    // A fixed widget wraps its text to its own size. While the size follows the text, the label
    // must stay unbounded, or it would be measured against its own earlier size.
    if (!ignoreSize_) label_->setDimensions(getContentSize().width, getContentSize().height);
}

// ------------------------------------------------------------------ TextField

TextField::TextField() = default;

TextField* TextField::create() {
    auto* t = new TextField();
    t->init();
    t->autorelease();
    return t;
}

TextField* TextField::create(const std::string& placeholder, const std::string& fontName, float fontSize) {
    TextField* t = create();
    t->setFontName(fontName);
    t->setFontSize(fontSize);
    t->setPlaceHolder(placeholder);
    return t;
}

TextField::~TextField() {
    IMEDispatcher::getInstance()->detach(this, false);
}

void TextField::onExit() {
    // off the scene the field lets the keyboard go
    detachWithIME();
    Widget::onExit();
}

bool TextField::init() {
    ignoreSize_ = true;
    label_ = Label::createWithSystemFont("", kDefaultFont, kDefaultFontSize);
    setTouchEnabled(true);
    refresh();
    return true;
}

// Every change of text, colour, font or mask ends here, so the label never has to be edited
// elsewhere. The size update at the end does nothing while the size is fixed.
void TextField::refresh() {
    if (text_.empty()) {
        label_->setString(placeholder_);
        label_->setTextColor(placeholderColor_);
    } else {
        std::string shown = text_;
        if (password_) {
            shown.clear();
            // One pattern for each character, not each byte: 3 characters stored in 4 bytes show
            // as "***". A longer pattern is repeated whole.
            for (size_t i = 0, n = charStarts(text_).size(); i < n; ++i) shown += pattern_;
        }
        label_->setString(shown);
        label_->setTextColor(textColor_);
    }
    updateSizeFromContent(getVirtualRendererSize());
}

void TextField::emit(EventType t) {
    // The listener may drop the last reference to the field; this one holds it until the call
    // returns.
    RefPtr<TextField> keep(this);
    if (callback_) callback_(this, t);
}

int TextField::getStringLength() const {
    return static_cast<int>(charStarts(text_).size());
}

void TextField::setString(const std::string& text) {
    // Cuts by characters and sends no event, as the text comes from code and not from the
    // keyboard.
    text_ = maxLengthEnabled_ ? firstChars(text, static_cast<size_t>(std::max(0, maxLength_))) : text;
    refresh();
}

void TextField::setPlaceHolder(const std::string& text) {
    placeholder_ = text;
    refresh();
}

void TextField::setPlaceHolderColor(const Color4B& c) {
    placeholderColor_ = c;
    refresh();
}

void TextField::setTextColor(const Color4B& c) {
    textColor_ = c;
    refresh();
}

void TextField::setFontSize(float size) {
    label_->setSystemFontSize(size);
    refresh();
}

void TextField::setFontName(const std::string& name) {
    label_->setSystemFontName(name);
    refresh();
}

void TextField::setTextAreaSize(const Size& size) {
    label_->setDimensions(size.width, size.height);
    // Must come before setContentSize, which only stores the size while the widget follows its
    // content.
    ignoreSize_ = false;
    setContentSize(size);
}

void TextField::ignoreContentAdaptWithSize(bool ignore) {
    if (ignore) label_->setDimensions(0, 0);
    Widget::ignoreContentAdaptWithSize(ignore);
}

void TextField::onSizeChanged() {
    if (!ignoreSize_) label_->setDimensions(getContentSize().width, getContentSize().height);
}

void TextField::setMaxLengthEnabled(bool enabled) {
    maxLengthEnabled_ = enabled;
    // Applies the limit to the text already there. The limit starts at 0, so switching it on
    // before a length was set empties the field.
    if (enabled) setString(text_);
}

void TextField::setMaxLength(int length) {
    maxLength_ = std::max(0, length);
    setMaxLengthEnabled(true);
}

void TextField::setPasswordEnabled(bool enabled) {
    password_ = enabled;
    refresh();
}

void TextField::setPasswordStyleText(const std::string& pattern) {
    pattern_ = pattern;
    refresh();
}

void TextField::attachWithIME() {
    // A field that is already attached sends no second ATTACH_WITH_IME.
    if (getAttachWithIME()) return;
    IMEDispatcher::getInstance()->attach(this);
    emit(EventType::ATTACH_WITH_IME);
}

void TextField::detachWithIME() {
    IMEDispatcher::getInstance()->detach(this);
}

void TextField::didNotSelectSelf() {
    detachWithIME();
}

bool TextField::getAttachWithIME() const {
    return IMEDispatcher::getInstance()->isAttached(this);
}

void TextField::didDetachWithIME() {
    emit(EventType::DETACH_WITH_IME);
}

// Only the part before the first line break is added, and the break itself closes the keyboard.
// With "abc" in the field and a maximum of 5, the input "defg" plus a break adds "de", emits
// INSERT_TEXT and then detaches.
void TextField::insertText(const std::string& text) {
    size_t nl = text.find('\n');
    std::string add = nl == std::string::npos ? text : text.substr(0, nl);
    if (maxLengthEnabled_) {
        int room = maxLength_ - getStringLength();
        add = room <= 0 ? std::string() : firstChars(add, static_cast<size_t>(room));
    }
    // When the field is full or the input starts with a line break, nothing is added and no event
    // is sent.
    if (!add.empty()) {
        text_ += add;
        refresh();
        emit(EventType::INSERT_TEXT);
    }
    if (nl != std::string::npos) detachWithIME();
}

void TextField::deleteBackward() {
    if (text_.empty()) return;
    std::vector<size_t> starts = charStarts(text_);
    // Erases from the start of the last character to the end, so a character of several bytes goes
    // in one step. Text made of continuation bytes alone has no start and is cleared whole.
    text_.erase(starts.empty() ? 0 : starts.back());
    refresh();
    emit(EventType::DELETE_BACKWARD);
}

void TextField::releaseUpEvent() {
    RefPtr<TextField> keep(this);
    Widget::releaseUpEvent();
    // Checked after the base class has run the touch and click callbacks, so a callback that
    // disables the field keeps the keyboard closed.
    if (enabled_) attachWithIME();
}

// ------------------------------------------------------------------ TextBMFont

TextBMFont::TextBMFont() = default;

TextBMFont* TextBMFont::create() {
    auto* t = new TextBMFont();
    t->init();
    t->autorelease();
    return t;
}

TextBMFont* TextBMFont::create(const std::string& text, const std::string& fntFile) {
    TextBMFont* t = create();
    t->setFntFile(fntFile);
    t->setString(text);
    return t;
}

bool TextBMFont::init() {
    ignoreSize_ = true;
    return true;
}

bool TextBMFont::setFntFile(const std::string& fntFile) {
    fntFile_ = fntFile;
    // The label is built with the stored text, so a string set before the font appears once a font
    // loads. An empty name removes the label without a log line, and the size becomes zero if it
    // follows the content.
    label_ = fntFile.empty() ? nullptr : Label::createWithBMFont(fntFile, text_);
    if (!label_ && !fntFile.empty()) log("widget: no bitmap font %s", fntFile.c_str());
    updateSizeFromContent(getVirtualRendererSize());
    return label_.get() != nullptr;
}

void TextBMFont::setString(const std::string& text) {
    text_ = text;
    if (label_) label_->setString(text);
    updateSizeFromContent(getVirtualRendererSize());
}

Size TextBMFont::getVirtualRendererSize() const {
    return label_ ? label_->getContentSize() : Size::ZERO;
}

// ------------------------------------------------------------------ TextAtlas

TextAtlas::TextAtlas() = default;

TextAtlas* TextAtlas::create() {
    auto* t = new TextAtlas();
    t->init();
    t->autorelease();
    return t;
}

TextAtlas* TextAtlas::create(const std::string& text, const std::string& charMapFile, int itemWidth,
                             int itemHeight, const std::string& startCharMap) {
    TextAtlas* t = create();
    t->setProperty(text, charMapFile, itemWidth, itemHeight, startCharMap);
    return t;
}

bool TextAtlas::init() {
    ignoreSize_ = true;
    return true;
}

void TextAtlas::setProperty(const std::string& text, const std::string& charMapFile, int itemWidth,
                            int itemHeight, const std::string& startCharMap) {
    text_ = text;
    charMapFile_ = charMapFile;
    // Read as an unsigned byte so that codes above 127 don't turn negative. "0" gives 48, an empty
    // string gives 0.
    int first = startCharMap.empty() ? 0 : static_cast<unsigned char>(startCharMap[0]);
    atlas_ = LabelAtlas::create(text, charMapFile, itemWidth, itemHeight, first);
    if (!atlas_) log("widget: no character atlas %s", charMapFile.c_str());
    updateSizeFromContent(getVirtualRendererSize());
}

void TextAtlas::setString(const std::string& text) {
    text_ = text;
    // Without an atlas the text is only stored; setProperty takes its text as an argument and
    // replaces it.
    if (atlas_) atlas_->setString(text);
    updateSizeFromContent(getVirtualRendererSize());
}

Size TextAtlas::getVirtualRendererSize() const {
    return atlas_ ? atlas_->getContentSize() : Size::ZERO;
}

}  // namespace ui
}  // namespace engine
