// The incoming form's field entry: the exit handlers that check what the operator typed, complete
// it from the exchange's directory and store it in the blank, and the category, notes and services
// choosers.
#include <QKeyEvent>
#include <QPointer>
#include <algorithm>
#include <functional>

#include "forms/incoming_form.h"
#include "incoming/directory.h"
#include "incoming/incoming_mtf.h"
#include "support/comma_list.h"
#include "support/cp1251.h"
#include "support/duration.h"
#include "support/format.h"
#include "support/ui_texts.h"
#include "ui/edit_helpers.h"
#include "ui/edits.h"
#include "ui/list_chooser.h"
#include "ui/qt_text.h"
#include "wire/host_requests.h"

namespace pt {
namespace {

std::string TrimmedText(const QLineEdit* edit) {
  return Trim(ToCp1251(edit->text()));
}

void SetText(QLineEdit* edit, std::string_view text) {
  edit->setText(FromCp1251(text));
}

// Pads with blanks or cuts to exactly `width` characters.
std::string Fit(std::string_view text, size_t width) {
  std::string result(text.substr(0, width));
  result.resize(width, ' ');
  return result;
}

// The focus stays in `edit` (effective when it was left by Enter), the caret at the end.
void KeepFocus(QLineEdit* edit, QWidget*& next) {
  next = edit;
  edit->end(false);
}

// One of several candidates (at least one): the only one is taken; of several, the line the
// operator takes in a chooser just below `field` (`width` wide, the lines made by `makeLines`),
// which opens only when the field was left by keyboard. None taken keeps the focus in the field.
// Answers the candidate's index, or -1.
int32_t PickCandidate(const std::vector<std::string>& candidates, int reason, QLineEdit* field,
                      int width, QWidget*& next,
                      const std::function<std::vector<std::string>()>& makeLines) {
  if (candidates.size() == 1) return 0;
  int32_t taken = -1;
  if (reason == kExitByKeyboard) {
    taken = ChooseFromList(field, field->height(), 0, width, 0, makeLines(), -1);
  }
  if (taken < 0) KeepFocus(field, next);
  return taken;
}

// A taken candidate read as a comma list: its first item goes to `first`, its second to
// `second`, both trimmed; both edits are emptied when it has fewer than two items.
void PutCandidate(const std::string& candidate, QLineEdit* first, QLineEdit* second) {
  const std::vector<std::string> items = SplitCommaList(candidate);
  if (items.size() < 2) {
    first->clear();
    second->clear();
    return;
  }
  SetText(first, Trim(items[0]));
  SetText(second, Trim(items[1]));
}

}  // namespace

void TfmIncomingMTF::edSourceCodeExit(QWidget*, int reason, QWidget*& next) {
  tIncomingMTF* blank = IncomingBlank();
  if (!edSourceCode->isModified() || blank == nullptr) {
    edSourceCode->setModified(false);
    return;
  }
  edSourceCode->setModified(false);
  const std::string code = TrimmedText(edSourceCode);
  if (code.empty()) return;
  if (code == blank->GetSourceCode() && !TrimmedText(edSourcePlace).empty()) return;

  std::vector<std::string> names;
  tSettlementDetails details;
  const std::string prefix = GetAccessPrefix();
  if (!StillBound(blank)) return;
  if (FindSettlementByCode(blank->GetDbIndex(), prefix + code, &names, &details) == 0) {
    blank->FSourceDirValue = details.DirValue;
  }
  if (!StillBound(blank)) return;
  names = UsableSettlementNames(names);
  if (names.empty()) {
    blank->ShowHostMessage(FormatUiText(kUiTextCodeNotFound, {code}));
    if (!StillBound(blank)) return;
    // The settlement shown belonged to the code before.
    edSourcePlace->clear();
  } else {
    const int32_t taken =
        PickCandidate(names, reason, edSourceCode, edSourcePlace->width() + edSourceCode->width(),
                      next, [&names] { return names; });
    if (!StillBound(blank)) return;
    if (taken >= 0) {
      SetText(edSourcePlace, names[static_cast<size_t>(taken)]);
      SetText(edSourceCode, code);
    }
  }
  edSourceCode->setModified(false);
  edSourcePlace->setModified(false);
  blank->SetSourceCode(ToCp1251(edSourceCode->text()));
  blank->SetSourcePlace(ToCp1251(edSourcePlace->text()));
  blank->RefreshForm();
}

void TfmIncomingMTF::edSourcePlaceExit(QWidget*, int reason, QWidget*& next) {
  tIncomingMTF* blank = IncomingBlank();
  const bool codeEmpty = TrimmedText(edSourceCode).empty();
  if ((!edSourcePlace->isModified() && !codeEmpty) || blank == nullptr) {
    edSourcePlace->setModified(false);
    return;
  }
  edSourcePlace->setModified(false);
  const std::string place = TrimmedText(edSourcePlace);
  if (place.empty()) return;
  if (place == blank->GetSourcePlace() && !codeEmpty) return;

  std::vector<std::string> candidates;
  FindSettlementsByName(blank->GetDbIndex(), place, &candidates);
  if (!StillBound(blank)) return;
  if (candidates.empty()) {
    edSourceCode->clear();
    blank->ShowHostMessage(UiText(kUiTextPlaceNotFound));
    if (!StillBound(blank)) return;
  } else {
    // A line per settlement: its last name (trimmed, at most 25 characters) and its code.
    const int32_t taken =
        PickCandidate(candidates, reason, edSourcePlace,
                      edSourcePlace->width() + edSourceCode->width(), next, [&candidates] {
                        std::vector<std::string> lines;
                        lines.reserve(candidates.size());
                        for (const std::string& candidate : candidates) {
                          const std::vector<std::string> items = SplitCommaList(candidate);
                          const std::string name =
                              items.empty() ? std::string() : Trim(items.back()).substr(0, 25);
                          const std::string code = items.empty() ? std::string() : items.front();
                          lines.push_back(Format("%-25s %s", {name, code}));
                        }
                        return lines;
                      });
    if (!StillBound(blank)) return;
    if (taken >= 0)
      PutCandidate(candidates[static_cast<size_t>(taken)], edSourceCode, edSourcePlace);
  }
  edSourceCode->setModified(false);
  edSourcePlace->setModified(false);
  blank->SetSourcePlace(ToCp1251(edSourcePlace->text()));
  blank->SetSourceCode(ToCp1251(edSourceCode->text()));
  blank->RefreshForm();
}

bool TfmIncomingMTF::edCategTypeKeyDown(QKeyEvent* event) {
  if (event->key() != Qt::Key_Space || event->modifiers() != Qt::NoModifier) return false;
  const std::vector<std::string> names = CategoryNames();
  const int32_t current = FindInCommaList(names, ToCp1251(edCategType->text()));
  const int32_t chosen = ChooseFromList(edCategType, 0, 0, kWidthOfAnchor, 0, names, current);
  if (chosen >= 0 && static_cast<size_t>(chosen) < names.size()) {
    SetText(edCategType, names[static_cast<size_t>(chosen)]);
    edCategType->setModified(true);
  }
  return true;
}

void TfmIncomingMTF::edCategTypeExit(QWidget*, int, QWidget*&) {
  tIncomingMTF* blank = IncomingBlank();
  const bool modified = edCategType->isModified();
  edCategType->setModified(false);
  if (!modified || blank == nullptr) return;
  blank->SetCategType(FindInCommaList(CategoryNames(), ToCp1251(edCategType->text())));
}

void TfmIncomingMTF::edSourceOperExit(QWidget*, int, QWidget*&) {
  tIncomingMTF* blank = IncomingBlank();
  const bool modified = edSourceOper->isModified();
  edSourceOper->setModified(false);
  if (modified && blank != nullptr) blank->SetSourceOper(ToCp1251(edSourceOper->text()));
}

void TfmIncomingMTF::edSourceNOrderExit(QWidget*, int, QWidget*&) {
  tIncomingMTF* blank = IncomingBlank();
  const bool modified = edSourceNOrder->isModified();
  edSourceNOrder->setModified(false);
  if (modified && blank != nullptr) blank->SetSourceNOrder(ToCp1251(edSourceNOrder->text()));
}

void TfmIncomingMTF::edDestPhonesExit(QWidget*, int, QWidget*&) {
  PhoneListExit(edDestPhones, FPhoneFixedLength);
  tIncomingMTF* blank = IncomingBlank();
  const bool modified = edDestPhones->isModified();
  edDestPhones->setModified(false);
  if (!modified || blank == nullptr) return;
  const std::string text = ToCp1251(edDestPhones->text());
  if (blank->GetDestPhones() == text) return;
  std::string phones = Trim(text);
  if (!phones.empty() && phones.back() == ',') phones.pop_back();
  blank->SetDestPhones(Trim(phones));
  if (StillBound(blank)) blank->RefreshForm();
}

void TfmIncomingMTF::edDestNameExit(QWidget*, int reason, QWidget*& next) {
  tIncomingMTF* blank = IncomingBlank();
  if (blank == nullptr) {
    edDestName->setModified(false);
    return;
  }
  if (edDestName->isModified()) blank->SetDestName(ToCp1251(edDestName->text()));
  edDestName->setModified(false);
  const std::string name = TrimmedText(edDestName);
  if (!TrimmedText(edDestPhones).empty() || name.empty()) return;

  std::vector<std::string> candidates;
  FindSubscribersByName(blank->GetDbIndex(), name, &candidates);
  if (!StillBound(blank)) return;
  if (candidates.empty()) {
    blank->ShowHostMessage(UiText(kUiTextSubscriberNotFound));
    if (!StillBound(blank)) return;
  } else {
    // A line per subscriber: the number in 12 places, a tab; the name in 25 places and a tab; the
    // address.
    const int32_t taken =
        PickCandidate(candidates, reason, edDestName, kWidthOfWidestLine, next, [&candidates] {
          std::vector<std::string> lines;
          lines.reserve(candidates.size());
          for (const std::string& candidate : candidates) {
            const std::vector<std::string> items = SplitCommaList(candidate);
            std::string line = Fit(items.empty() ? std::string() : items[0], 12) + '\t';
            if (items.size() > 1) line += ' ' + Fit(items[1], 25) + '\t';
            if (items.size() > 2) line += ' ' + items[2];
            lines.push_back(std::move(line));
          }
          return lines;
        });
    if (!StillBound(blank)) return;
    if (taken >= 0) PutCandidate(candidates[static_cast<size_t>(taken)], edDestPhones, edDestName);
  }
  edDestPhones->setModified(false);
  edDestName->setModified(false);
  blank->SetDestPhones(TrimmedText(edDestPhones));
  if (!StillBound(blank)) return;
  blank->SetDestName(TrimmedText(edDestName));
  blank->RefreshForm();
}

void TfmIncomingMTF::meOrderDateExit(QWidget* sender, int reason, QWidget*& next) {
  auto* edit = qobject_cast<QLineEdit*>(sender);
  tIncomingMTF* blank = IncomingBlank();
  if (edit == nullptr) return;
  const bool modified = edit->isModified();
  edit->setModified(false);
  if (!modified || blank == nullptr) return;
  double moment = 0;
  if (!ReadOrderedTime(moment)) {
    // An impossible date or time is not replaced by today's: the operator is told, the text
    // stays for correction (left by keyboard, the focus stays too) and the blank keeps its time.
    edit->setModified(true);
    if (reason == kExitByKeyboard) next = edit;
    blank->ShowHostMessage(PT_W1251("Неверная дата или время заказа!"));
    return;
  }
  const double orderTime = blank->GetOrderTime();
  if (orderTime > moment) moment = orderTime;
  if (moment != blank->GetProcTime()) blank->SetProcTime(moment);
  // Refreshed also when the time stays, so that a time replaced by the order's is shown as such
  // (and not saved later as typed).
  if (StillBound(blank)) blank->RefreshForm();
}

void TfmIncomingMTF::meZakDurExit(QWidget*, int, QWidget*&) {
  tIncomingMTF* blank = IncomingBlank();
  const bool modified = meZakDur->isModified();
  meZakDur->setModified(false);
  if (!modified || blank == nullptr) return;
  const int32_t d = ParseDuration(ToCp1251(meZakDur->MaskText()));
  if (d >= 0) blank->SetZakDur(d);
  if (StillBound(blank)) blank->RefreshForm();
}

bool TfmIncomingMTF::lbxSLNotesKeyDown(QKeyEvent* event) {
  return ServiceListKeyDown(lbxSLNotes, true, event);
}

bool TfmIncomingMTF::lbxServicesKeyDown(QKeyEvent* event) {
  return ServiceListKeyDown(lbxServices, false, event);
}

void TfmIncomingMTF::StoreServiceList(TListBox* list, bool notes) {
  tIncomingMTF* blank = IncomingBlank();
  if (blank == nullptr) return;
  const std::string items = list->CommaText();
  if (notes) {
    blank->SetServNotes(items);
  } else {
    blank->SetServices(items);
  }
  blank->RefreshForm();
}

bool TfmIncomingMTF::ServiceListKeyDown(TListBox* list, bool notes, QKeyEvent* event) {
  tIncomingMTF* blank = IncomingBlank();
  if (blank == nullptr) return false;
  const Qt::KeyboardModifiers mods =
      event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  const bool open = (event->key() == Qt::Key_Space && mods == Qt::NoModifier) ||
                    (event->key() == Qt::Key_Down && mods == Qt::AltModifier);
  if (open) {
    std::vector<std::string> entries;
    if (notes) {
      blank->ListAvailableNotes(&entries);
    } else {
      blank->ListAvailableServices(&entries);
    }
    if (!StillBound(blank)) return true;
    // The order's notes and services are sets: what the list holds already is not offered.
    const std::vector<std::string> held = SplitCommaList(list->CommaText());
    std::vector<tMarkedLine> lines;
    lines.reserve(entries.size());
    for (std::string& entry : entries) {
      if (FindInCommaList(held, entry) < 0) lines.push_back({std::move(entry), 0});
    }
    if (lines.empty()) return true;
    if (!ChooseManyFromList(list, 0, 0, kWidthOfAnchor, kHeightAbove, lines)) return true;
    if (!StillBound(blank)) return true;
    blank->SaveFormInput();
    if (!StillBound(blank)) return true;
    for (const tMarkedLine& line : lines) {
      if (line.mark == 1) list->addItem(FromCp1251(line.text));
    }
    StoreServiceList(list, notes);
    return true;
  }
  if (event->key() == Qt::Key_Backspace && mods == Qt::NoModifier) {
    const int row = list->currentRow();
    if (row < 0 || list->currentItem() == nullptr || !list->currentItem()->isSelected()) {
      return true;
    }
    blank->SaveFormInput();
    if (!StillBound(blank)) return true;
    delete list->takeItem(row);
    if (list->count() > 0) list->setCurrentRow(std::min(row, list->count() - 1));
    StoreServiceList(list, notes);
    return true;
  }
  return false;
}

}  // namespace pt
