// Rich text: a run of elements (texts in their own font, size and colour, images, custom nodes
// and line breaks) laid out left to right in lines. Its size follows the elements (one line per
// break) unless a width is fixed, then lines wrap at that width.
#pragma once

#include <string>
#include <vector>

#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/ui/Widget.h"

namespace engine {
namespace ui {

class RichElement : public Ref {
  public:
    enum class Type { TEXT, IMAGE, CUSTOM, NEWLINE };
    Type getType() const { return type_; }
    int getTag() const { return tag_; }
    const Color3B& getColor() const { return color_; }
    uint8_t getOpacity() const { return opacity_; }

  protected:
    RichElement(Type t, int tag, const Color3B& color, uint8_t opacity)
        : type_(t), tag_(tag), color_(color), opacity_(opacity) {}
    Type type_;
    int tag_;
    Color3B color_;
    uint8_t opacity_;
};

class RichElementText : public RichElement {
  public:
    static RichElementText* create(int tag, const Color3B& color, uint8_t opacity, const std::string& text,
                                   const std::string& fontName, float fontSize, const std::string& url = "");
    const std::string& getText() const { return text_; }
    const std::string& getFontName() const { return fontName_; }
    float getFontSize() const { return fontSize_; }
    const std::string& getUrl() const { return url_; }
    // No outline, shadow or glow unless asked for.
    void setOutline(const Color3B& c, int size) {
        outlineColor_ = c;
        outlineSize_ = size;
    }
    int getOutlineSize() const { return outlineSize_; }
    void setShadow(bool on) { shadow_ = on; }
    bool hasShadow() const { return shadow_; }
    void setGlow(bool on) { glow_ = on; }
    bool hasGlow() const { return glow_; }

  private:
    RichElementText(int tag, const Color3B& color, uint8_t opacity)
        : RichElement(Type::TEXT, tag, color, opacity) {}
    std::string text_, fontName_, url_;
    float fontSize_ = 0;
    Color3B outlineColor_;
    int outlineSize_ = -1;
    bool shadow_ = false, glow_ = false;
};

class RichElementImage : public RichElement {
  public:
    static RichElementImage* create(int tag, const Color3B& color, uint8_t opacity,
                                    const std::string& filePath, const std::string& url = "");
    const std::string& getFilePath() const { return filePath_; }
    const std::string& getUrl() const { return url_; }

  private:
    RichElementImage(int tag, const Color3B& color, uint8_t opacity)
        : RichElement(Type::IMAGE, tag, color, opacity) {}
    std::string filePath_, url_;
};

class RichElementCustomNode : public RichElement {
  public:
    static RichElementCustomNode* create(int tag, const Color3B& color, uint8_t opacity, Node* node);
    Node* getNode() const { return node_.get(); }

  private:
    RichElementCustomNode(int tag, const Color3B& color, uint8_t opacity)
        : RichElement(Type::CUSTOM, tag, color, opacity) {}
    RefPtr<Node> node_;
};

class RichElementNewLine : public RichElement {
  public:
    static RichElementNewLine* create(int tag, const Color3B& color, uint8_t opacity);

  private:
    RichElementNewLine(int tag, const Color3B& color, uint8_t opacity)
        : RichElement(Type::NEWLINE, tag, color, opacity) {}
};

class RichText : public Widget {
  public:
    // One laid-out piece: the node drawing an element (or part of a text element) and its place.
    struct Piece {
        RefPtr<Node> renderer;
        RichElement* element;
        int line;
    };

    static RichText* create();
    const char* kindName() const override { return "RichText"; }

    void pushBackElement(RichElement* element);
    // Before the element at index (appended past the end).
    void insertElement(RichElement* element, int index);
    void removeElement(int index);
    void removeElement(RichElement* element);
    const std::vector<RefPtr<RichElement>>& getElements() const { return elements_; }
    void setVerticalSpace(float space);
    float getVerticalSpace() const { return verticalSpace_; }

    // Lays the elements out now (done after every change).
    void formatText();
    const std::vector<Piece>& getPieces() const { return pieces_; }
    int getLineCount() const { return lines_; }

    void ignoreContentAdaptWithSize(bool ignore) override;
    Size getVirtualRendererSize() const override { return formatted_; }

  protected:
    RichText();
    bool init() override;
    void onSizeChanged() override;

    std::vector<RefPtr<RichElement>> elements_;
    float verticalSpace_ = 0;
    std::vector<Piece> pieces_;
    int lines_ = 0;
    Size formatted_;
    bool formatting_ = false;
};

}  // namespace ui
}  // namespace engine
