#pragma once
// The pieces settings pages are built from: a card (title, optional description, optional
// control), a list of cards, a note, a switch bound to one preference and a choice control
// whose menu ticks the current option. Every control writes one field through the shell's
// preference update, which stores, applies, tells the observers and schedules the save.
#include <QAbstractButton>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "shell/preferences.h"
#include "shell/settings/settings_model.h"

namespace shell::settings::qt {

// Runs `edit` on the held preferences (the defaults when none are held) and applies it.
void write_preferences(const std::function<void(shell::Preferences&)>& edit);
// A copy of the held preferences; the defaults when none are held.
shell::Preferences preferences_snapshot();

// The on/off control of a preference: toggles on a click and on space.
class Switch : public QAbstractButton {
  public:
    Switch(const QString& id, bool on, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {36, 20}; }

  protected:
    void paintEvent(QPaintEvent*) override;
};

QWidget* settings_card(const QString& title, const QString& description, QWidget* control);
QWidget* settings_note(const QString& text);
QWidget* card_list(const std::vector<QWidget*>& rows);
Switch* preference_switch(const QString& id, bool on, std::function<void(bool)> set);
// A button labelled with the current option; its menu ("dropdown-menu:" + id) ticks it.
QWidget* choice_control(const QString& id, const Choice& choice,
                        std::function<void(std::uint64_t)> set);

}  // namespace shell::settings::qt
