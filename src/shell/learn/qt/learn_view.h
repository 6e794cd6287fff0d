#pragma once
// The Learn panel's view: the guide list (search, "Start here", one block per group) or one
// guide's article. It keeps no state of its own: it reads the panel, calls it and rebuilds
// whenever the panel tells it of a change. Unhosted (the help side panel) it has its own search
// field and scroll area; hosted (the start screen's Learn tab) the host provides both.
#include <QAbstractButton>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "shell/learn/guides.h"
#include "shell/learn/panel.h"

class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace shell::learn::qt {

// Anything that opens a guide: a click, or Enter or Space without a modifier while focused.
class GuideLink : public QAbstractButton {
  public:
    GuideLink(const QString& id, QWidget* parent);
    bool read = false;  // draws the row's read mark
    // A card (rows, numbered cards, the article's neighbours) or a flat line of the article's
    // list of the group's guides, where `current` marks the open guide.
    enum class Look : unsigned char { card, line };
    Look look = Look::card;
    bool current = false;

  protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
};

class LearnView : public QWidget {
  public:
    LearnView(LearnPanel& panel, bool hosted, QWidget* parent = nullptr);
    ~LearnView() override;

    // What "Show me" does with a guide; by default shell::learn::show_me.
    void set_show_me(std::function<void(const LearnGuide&)> f) { show_me_ = std::move(f); }
    // Rebuilds from the panel; the panel's changes call it.
    void refresh();

  private:
    QWidget* build_list(const std::vector<LearnGuide>& guides);
    QWidget* build_article(const LearnGuide& guide, const std::vector<LearnGuide>& guides);
    // The article's parts: the way back with its place in the catalogue, and the cards to the
    // guides before and after it.
    QWidget* article_header(std::size_t pos, std::size_t count, QWidget* parent);
    QWidget* article_nav(const std::vector<LearnGuide>& catalogue, std::size_t pos,
                         QWidget* parent);
    QWidget* guide_row(const LearnGuide& guide, QWidget* parent, bool narrow = true);
    QWidget* numbered_card(const LearnGuide& guide, int position, QWidget* parent);
    QWidget* group_list(const LearnGuide& open, const std::vector<LearnGuide>& catalogue,
                        QWidget* parent);
    QWidget* nav_card(const char* id, const LearnGuide& target, bool next, QWidget* parent);
    QWidget* blocks(const LearnGuide& guide, QWidget* parent);
    QImage cover(const LearnGuide& guide, bool full = false);
    // Decodes the covers of `guides` not decoded yet, side by side on the worker threads.
    void decode_covers(const std::vector<LearnGuide>& guides);
    std::string cover_key(const LearnGuide& guide, bool full) const;

    LearnPanel& panel_;
    bool hosted_;
    int observer_ = 0;
    QLineEdit* search_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* outer_ = nullptr;
    QPointer<QWidget> body_;
    std::function<void(const LearnGuide&)> show_me_ = shell::learn::show_me;
};

}  // namespace shell::learn::qt
