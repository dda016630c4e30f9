/*
 * Puts the texts of a language file section into a form's widgets. TranslateForm opens the file,
 * walks the section's lines, splits each key into component and property, and finds the component
 * through an index built on first need. TranslateProperty then picks a setter by property name,
 * and the setter picks the Qt call by widget class; a setter that answers false lets the search go
 * on to the component's own Qt properties. List texts replace existing lines, so a widget must
 * have its lines before it is translated.
 */
#include "ui/translate.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QTreeView>
#include <algorithm>
#include <string>

#include "support/comma_list.h"
#include "support/language_file.h"

namespace pt {
namespace {

const QString kLvColumns = QStringLiteral("LVCOLUMNS");
const QString kSbPanels = QStringLiteral("SBPANELS");

bool Named(const QString& property, const char* name) {
  return property.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

QStringList SplitList(const QString& value) {
  QStringList items;
  for (const std::string& item : SplitCommaList(value.toStdString())) {
    items.append(QString::fromStdString(item));
  }
  return items;
}

// Replaces existing lines from the first on, until the items or the lines run out.
template <typename SetLine>
void ReplaceLines(const QStringList& items, qsizetype lines, SetLine setLine) {
  // Three items for two lines set both lines and drop the third item; one item for two lines
  // leaves the second line as it was.
  const qsizetype n = std::min(items.size(), lines);
  for (qsizetype i = 0; i < n; ++i) setLine(static_cast<int>(i), items[i]);
}

// The labels on a status bar, in the order they were added: its panels.
QList<QLabel*> StatusPanels(QStatusBar* bar) {
  return bar->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
}

QList<QRadioButton*> RadioItems(QGroupBox* group) {
  // Searches the whole subtree, so radio buttons inside nested containers count too, unlike the
  // status bar's panels, which must be direct children.
  return group->findChildren<QRadioButton*>();
}

// The tab widget showing `w` as one of its pages, or null.
QTabWidget* TabWidgetOfPage(QWidget* w) {
  // QTabWidget keeps its pages in an inner QStackedWidget, so the tab widget is the page's
  // grandparent. The indexOf check rules out other widgets that merely sit in such a stack.
  auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget());
  auto* tabs = stack != nullptr ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
  return tabs != nullptr && tabs->indexOf(w) >= 0 ? tabs : nullptr;
}

// The order of the tests matters: a QMenu is itself a popup window, so it has to be recognised
// before the isWindow branch, which would set a window title instead of the menu's. The tab page
// test comes last, for a plain widget that is known by its place only. False means the component
// has no caption here, and the caller tries its Qt properties.
bool SetCaption(QObject* c, const QString& value) {
  if (auto* a = qobject_cast<QAction*>(c)) {
    a->setText(value);
  } else if (auto* b = qobject_cast<QAbstractButton*>(c)) {
    b->setText(value);
  } else if (auto* l = qobject_cast<QLabel*>(c)) {
    l->setText(value);
  } else if (auto* g = qobject_cast<QGroupBox*>(c)) {
    g->setTitle(value);
  } else if (auto* m = qobject_cast<QMenu*>(c)) {
    m->setTitle(value);
  } else if (auto* w = qobject_cast<QWidget*>(c); w != nullptr && w->isWindow()) {
    w->setWindowTitle(value);
  } else if (QTabWidget* tabs = w != nullptr ? TabWidgetOfPage(w) : nullptr) {
    tabs->setTabText(tabs->indexOf(w), value);
  } else {
    return false;
  }
  return true;
}

bool SetHint(QObject* c, const QString& value) {
  if (auto* a = qobject_cast<QAction*>(c)) {
    a->setToolTip(value);
  } else if (auto* w = qobject_cast<QWidget*>(c)) {
    w->setToolTip(value);
  } else {
    return false;
  }
  return true;
}

bool SetText(QObject* c, const QString& value) {
  if (auto* e = qobject_cast<QLineEdit*>(c)) {
    e->setText(value);
  } else if (auto* p = qobject_cast<QPlainTextEdit*>(c)) {
    p->setPlainText(value);
  } else if (auto* t = qobject_cast<QTextEdit*>(c)) {
    t->setPlainText(value);
  } else if (auto* box = qobject_cast<QComboBox*>(c)) {
    // On an editable box this sets the edit text; otherwise it selects the entry with that text
    // and changes nothing when there is none. The answer is true either way.
    box->setCurrentText(value);
  } else {
    return false;  // labels, buttons and actions: their Qt property "text"
  }
  return true;
}

bool SetItems(QObject* c, const QStringList& items) {
  if (auto* list = qobject_cast<QListWidget*>(c)) {
    ReplaceLines(items, list->count(),
                 [list](int i, const QString& s) { list->item(i)->setText(s); });
  } else if (auto* box = qobject_cast<QComboBox*>(c)) {
    ReplaceLines(items, box->count(), [box](int i, const QString& s) { box->setItemText(i, s); });
  } else if (auto* group = qobject_cast<QGroupBox*>(c)) {
    const QList<QRadioButton*> radios = RadioItems(group);
    ReplaceLines(items, radios.size(),
                 [&radios](int i, const QString& s) { radios[i]->setText(s); });
  } else {
    return false;
  }
  return true;
}

// Memo lines: the lines of its plain text.
template <typename Memo>
void SetMemoLines(Memo* memo, const QStringList& items) {
  // The text is taken apart, changed and set again as a whole. For "a\nb\n" and the one item "X",
  // the closing break is put aside, the lines a and b become X and b, and the result is "X\nb\n".
  QString text = memo->toPlainText();
  // A line break at the end closes the last line and starts none.
  const bool closed = text.endsWith(QLatin1Char('\n'));
  if (closed) text.chop(1);
  QStringList lines = text.split(QLatin1Char('\n'));
  // Splitting an empty text still yields one empty line, but an empty memo has no line to replace.
  // A memo holding a single line break does have one, so it keeps it.
  if (text.isEmpty() && !closed) lines.clear();
  ReplaceLines(items, lines.size(), [&lines](int i, const QString& s) { lines[i] = s; });
  memo->setPlainText(lines.join(QLatin1Char('\n')) + (closed ? QStringLiteral("\n") : QString()));
}

bool SetLines(QObject* c, const QStringList& items) {
  if (auto* p = qobject_cast<QPlainTextEdit*>(c)) {
    SetMemoLines(p, items);
  } else if (auto* t = qobject_cast<QTextEdit*>(c)) {
    SetMemoLines(t, items);
  } else {
    return false;
  }
  return true;
}

bool SetTabs(QObject* c, const QStringList& items) {
  if (auto* bar = qobject_cast<QTabBar*>(c)) {
    ReplaceLines(items, bar->count(), [bar](int i, const QString& s) { bar->setTabText(i, s); });
  } else if (auto* tabs = qobject_cast<QTabWidget*>(c)) {
    ReplaceLines(items, tabs->count(), [tabs](int i, const QString& s) { tabs->setTabText(i, s); });
  } else {
    return false;
  }
  return true;
}

// The component's own Qt property of that name, when it holds a text or a character.
bool SetQtProperty(QObject* c, const QString& property, const QString& value) {
  // The meta-object lists inherited properties too, but not dynamic ones added with setProperty.
  // The first name that matches decides: if it is read-only or of another type, the search ends
  // with false.
  const QMetaObject* meta = c->metaObject();
  for (int i = 0; i < meta->propertyCount(); ++i) {
    const QMetaProperty p = meta->property(i);
    if (!Named(property, p.name())) continue;
    if (!p.isWritable()) return false;
    switch (p.metaType().id()) {
      case QMetaType::QString:
        return p.write(c, value);
      case QMetaType::QChar:
        // A character property takes the first character of the value. An empty value has none, so
        // it is refused before front() is called.
        return !value.isEmpty() && p.write(c, QVariant::fromValue(value.front()));
      default:
        return false;  // objects, numbers, lists: left alone
    }
  }
  return false;
}

// The components of a form by lower-cased objectName; the first in depth-first order wins.
class ComponentIndex {
 public:
  explicit ComponentIndex(QWidget* form) : form_(form) {}

  // The index is built at the first lookup, so a section that names only the form's own properties
  // costs no walk through the children. An unknown name gives null.
  QObject* Find(const QString& name) {
    if (name.isEmpty()) return nullptr;
    if (!built_) Build();
    return byName_.value(name.toLower(), nullptr);
  }

 private:
  // The first object of a name wins.
  void Add(QObject* object) {
    const QString name = object->objectName().toLower();
    if (!name.isEmpty() && !byName_.contains(name)) byName_.insert(name, object);
  }
  void Build() {
    // Built once: a component created or renamed afterwards is not seen. The index holds plain
    // pointers and owns nothing, so the form's objects must outlive its use.
    built_ = true;
    const QList<QObject*> objects = form_->findChildren<QObject*>();
    byName_.reserve(objects.size());
    for (QObject* o : objects) Add(o);
    // Actions placed on menus and widgets without being their children.
    for (QObject* o : objects) {
      // This second pass runs after every child has been added, so a child object keeps its name
      // against an action that is merely placed on a menu or widget.
      if (auto* w = qobject_cast<QWidget*>(o)) {
        for (QAction* a : w->actions()) Add(a);
      }
    }
  }

  QWidget* form_;
  bool built_ = false;
  QHash<QString, QObject*> byName_;
};

}  // namespace

bool TranslateProperty(QObject* component, const QString& property, const QString& value) {
  if (component == nullptr || property.isEmpty()) return false;
  // List views and status bars are settled in their own branches and never reach the general names
  // below: even "Hint" on them answers false.
  if (qobject_cast<QTreeView*>(component) != nullptr ||
      qobject_cast<QTableView*>(component) != nullptr) {
    QAbstractItemModel* model = qobject_cast<QAbstractItemView*>(component)->model();
    if (property != kLvColumns || model == nullptr) return false;
    ReplaceLines(SplitList(value), model->columnCount(), [model](int i, const QString& s) {
      model->setHeaderData(i, Qt::Horizontal, s, Qt::DisplayRole);
    });
    return true;
  }
  if (auto* bar = qobject_cast<QStatusBar*>(component)) {
    if (property != kSbPanels) return false;
    const QList<QLabel*> panels = StatusPanels(bar);
    ReplaceLines(SplitList(value), panels.size(),
                 [&panels](int i, const QString& s) { panels[i]->setText(s); });
    return true;
  }
  // A name that matches but whose setter answers false falls through to the end. "Text" on a
  // label, for example, is refused by SetText and then written by SetQtProperty through the
  // label's own "text" property.
  if (Named(property, "Caption") && SetCaption(component, value)) return true;
  if (Named(property, "Hint") && SetHint(component, value)) return true;
  if (Named(property, "Text") && SetText(component, value)) return true;
  if (Named(property, "Items") && SetItems(component, SplitList(value))) return true;
  if (Named(property, "Lines") && SetLines(component, SplitList(value))) return true;
  if (Named(property, "Tabs") && SetTabs(component, SplitList(value))) return true;
  return SetQtProperty(component, property, value);
}

void TranslateForm(QWidget* form, std::string_view section) {
  if (form == nullptr) return;
  const std::string name =
      section.empty() ? form->objectName().toStdString() : std::string(section);
  // Without a section name there is nothing to look up, so the language file is not even opened.
  if (name.empty()) return;
  const ScopedLanguageFile file;  // released at the end, also on failure
  const tLanguageFile* language = file.File();
  if (language == nullptr) return;

  const int charSet = language->CharSet();
  // Recorded before the lines are read, so the form gets it even when its section is empty.
  form->setProperty(kCharSetProperty, charSet);
  ComponentIndex components(form);
  for (const auto& [key, rawValue] : language->ReadSection(name)) {
    // Qt's widgets break lines at a line feed alone.
    const QString value = QString::fromStdString(UnescapeText(rawValue))
                              .replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // The first dot divides the key: "Total.Caption" sets Caption on the component Total, while
    // "Caption" alone belongs to the form. With "a.b.c" the property is "b.c". A key that starts
    // with a dot has an empty component name, which finds nothing, and the line is skipped.
    const size_t dot = key.find('.');
    QObject* component = form;
    std::string_view property = key;
    if (dot != std::string::npos) {
      component = components.Find(QString::fromStdString(key.substr(0, dot)));
      if (component == nullptr) continue;
      // The view is cut from key itself and not from a substr copy, which would be gone before the
      // call below uses it.
      property = std::string_view(key).substr(dot + 1);
    }
    // The answer is ignored on purpose of the loop: a property that cannot be set costs just its
    // own line, and the rest of the section is still applied.
    TranslateProperty(component, QString::fromUtf8(property.data(), property.size()), value);
  }
  for (QWidget* w : form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    w->setProperty(kCharSetProperty, charSet);
  }
}

}  // namespace pt
