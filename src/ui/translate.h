// Translation of a module window by the language file: every form calls TranslateForm when it is
// created. The form's section holds "Property" lines for the form and "component.Property" lines
// for its components (found by objectName, letter case ignored, menu actions included). The
// property names of the module's windows map onto Qt's: Caption (window title, label, button,
// group box, menu, menu action, tab page), Hint (tool tip), Text, Items (list box, combo box,
// radio group), Lines (memo), Tabs (tab bar), LVCOLUMNS (list view column titles) and SBPANELS
// (status bar panels); any other name is looked up among the component's Qt properties.
#pragma once

#include <QString>
#include <string_view>

class QObject;
class QWidget;

namespace pt {

// The dynamic property that holds the Windows character set ("CharSet" of the language file) a
// translated form and the widgets directly on it were given. Qt's fonts cover every script, so it
// only records which character set the texts were read in.
inline constexpr char kCharSetProperty[] = "charSet";

// Translates `form` from the section `section` of the language file (none: the section named
// after the form's objectName; nothing for an empty name). Opens the language file when none is
// open (which loads UiTexts) and releases it at the end, also on failure, so the next form reads
// the file again. Without a language file nothing changes.
void TranslateForm(QWidget* form, std::string_view section = {});

// Sets one property of a component from a text of the language file (already unescaped):
// - a list view (tree or table view) takes only "LVCOLUMNS" (exactly so): column i gets item i of
//   the value read as a comma list, until the items or the columns run out;
// - a status bar takes only "SBPANELS": the labels on it, in order, take the items likewise;
// - Items (list box, combo box, radio group), Lines (memo), Tabs (tab bar): item i replaces the
//   existing line i until the items or the lines run out; nothing is added, a combo box keeps its
//   selected item;
// - Caption (window title of a window, text of a label, button or menu action, title of a group
//   box or menu, tab of a page), Hint (tool tip), Text (edit, memo, combo box);
// - otherwise the component's Qt property of that name (letter case ignored), when it holds a
//   text or a character; other properties are left alone.
// Names other than LVCOLUMNS and SBPANELS ignore letter case. Answers whether a property was set.
bool TranslateProperty(QObject* component, const QString& property, const QString& value);

}  // namespace pt
