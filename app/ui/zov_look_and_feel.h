// The application's look-and-feel; the toolkit's default while it runs.
// Most colours are theme colours looked up at every paint, so a theme
// change shows at the next repaint.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Draws the toolkit's widgets for the application. */
class ZovLookAndFeel : public juce::LookAndFeel_V1 {
public:
    /** The colour a popup menu's background is filled with; the toolkit's own
        menu background stays transparent so that the menu's shape shows. */
    static constexpr int popupMenuFillColourId = 0x2740001;

    ZovLookAndFeel();

    /** Item height of a popup menu as a factor of its font height. */
    double popupMenuItemHeightFactor = 1.5;
    /** Where item text starts; 0: at the item's height. */
    int popupMenuItemIndent = 0;
    /** 1: normal menus; 2: flat menus (square, outlined, no shadow, no ticks). */
    int popupMenuStyle = 1;

    /** Sets the three menu colours the application's menus are drawn with. */
    void setMenuColours();

    /** Scroll bars of a look-and-feel answering 1 or more fade out. */
    virtual int getScrollbarFadeOutTime() { return 0; }

    // Scroll bars.
    void drawScrollbarButton(juce::Graphics &, juce::ScrollBar &, int, int, int, bool, bool, bool) override {}
    void drawScrollbar(juce::Graphics &g, juce::ScrollBar &bar, int x, int y, int width, int height, bool vertical,
                       int thumbStart, int thumbSize, bool mouseOver, bool mouseDown) override;
    juce::ImageEffectFilter *getScrollbarEffect() override { return nullptr; }
    int getDefaultScrollbarWidth() override { return 15; }
    int getScrollbarButtonSize(juce::ScrollBar &) override { return 0; }

    /** A font named exactly "Sans Serif" becomes the default sans-serif one;
        the drawing interface's font map picks the installed face. */
    juce::Typeface::Ptr getTypefaceForFont(const juce::Font &font) override;
    /** The application never beeps through the toolkit. */
    void playAlertSound() override {}

    // Buttons.
    void drawButtonBackground(juce::Graphics &g, juce::Button &button, const juce::Colour &background,
                              bool highlighted, bool down) override;
    void drawButtonText(juce::Graphics &g, juce::TextButton &button, bool highlighted, bool down) override;
    void drawToggleButton(juce::Graphics &g, juce::ToggleButton &button, bool highlighted, bool down) override;
    void drawTickBox(juce::Graphics &g, juce::Component &component, float x, float y, float w, float h, bool ticked,
                     bool enabled, bool highlighted, bool down) override;

    juce::CaretComponent *createCaretComponent(juce::Component *keyFocusOwner) override;

    // Popup menus.
    void drawPopupMenuBackground(juce::Graphics &g, int width, int height) override;
    void drawPopupMenuItem(juce::Graphics &g, const juce::Rectangle<int> &area, bool separator, bool active,
                           bool highlighted, bool ticked, bool hasSubMenu, const juce::String &text,
                           const juce::String &shortcut, const juce::Drawable *icon,
                           const juce::Colour *textColour) override;
    juce::Font getPopupMenuFont() override;
    /** A rounded background over (0, 0, width, height) with corner r. */
    static void fillRoundedBackground(juce::Graphics &g, int width, int height, int r);
    void getIdealPopupMenuItemSize(const juce::String &text, bool separator, int standardHeight, int &width,
                                   int &height) override;
    int getMenuWindowFlags() override;
    int getPopupMenuBorderSize() override { return 1; }

    juce::Label *createSliderTextBox(juce::Slider &slider) override;
    /** The font of tooltips. */
    juce::Font getTooltipFont();
    juce::Rectangle<int> getTooltipBounds(const juce::String &text, juce::Point<int> screenPos,
                                          juce::Rectangle<int> parentArea) override;
    void drawTooltip(juce::Graphics &g, const juce::String &text, int width, int height) override;
    void drawResizableWindowBorder(juce::Graphics &g, int width, int height, const juce::BorderSize<int> &border,
                                   juce::ResizableWindow &window) override;

    // Tabs.
    int getTabButtonSpaceAroundImage() override { return 0; }
    int getTabButtonOverlap(int) override { return 0; }
    int getTabButtonBestWidth(juce::TabBarButton &button, int depth) override;
    void drawTabButton(juce::TabBarButton &button, juce::Graphics &g, bool mouseOver, bool mouseDown) override;
    void drawTabButtonText(juce::TabBarButton &button, juce::Graphics &g, bool mouseOver, bool mouseDown) override;
    void drawTabAreaBehindFrontButton(juce::TabbedButtonBar &, juce::Graphics &, int, int) override {}
    void createTabButtonShape(juce::TabBarButton &button, juce::Path &path, bool mouseOver, bool mouseDown) override;
    void fillTabButtonShape(juce::TabBarButton &button, juce::Graphics &g, const juce::Path &path, bool mouseOver,
                            bool mouseDown) override;

    // Table headers and toolbars.
    void drawTableHeaderBackground(juce::Graphics &g, juce::TableHeaderComponent &header) override;
    void drawTableHeaderColumn(juce::Graphics &g, juce::TableHeaderComponent &header, const juce::String &name,
                               int columnId, int width, int height, bool mouseOver, bool mouseDown,
                               int columnFlags) override;
    void paintToolbarBackground(juce::Graphics &g, int width, int height, juce::Toolbar &toolbar) override;
    void paintToolbarButtonBackground(juce::Graphics &, int, int, bool, bool, juce::ToolbarItemComponent &) override
    {
    }

    // Called directly by the application's list views.
    void paintBarBackground(juce::Graphics &g, int width, int height, bool, bool);
    void paintRowItem(juce::Graphics &g, int width, int height, bool selected, bool oddRow, const juce::Font &font,
                      const juce::Image &icon, const juce::Image *icon2, const juce::String &text,
                      const juce::String &detail, bool dashSeparator);
    void paintSectionHeader(juce::Graphics &g, int width, int height, bool highlighted, const juce::String &title,
                            bool showTriangle, bool isOpen, const juce::Font &font, const juce::String &rightText,
                            bool bottomLine);
    void fillHeaderBackground(juce::Graphics &g, int width, int height, bool highlighted, bool bottomLine);
    void drawDisclosureTriangle(juce::Graphics &g, juce::Colour colour, int width, int height, bool isOpen, bool);
};

/** The interface font named by the preferences at a size and style. */
juce::Font zov_system_font(float size, int styleFlags = juce::Font::plain);
/** Lets go of the fonts kept for painting (before the toolkit shuts down). */
void zov_system_font_clear();
