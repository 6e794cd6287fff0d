#include "corvel_app/editor/panels/qt/history_page.h"

#include <QVBoxLayout>

namespace corvel_app::editor::panels::qt {

HistoryPage::HistoryPage(std::shared_ptr<Editor> editor, QWidget* parent)
    : QWidget(parent), editor_(editor) {
    setObjectName(QStringLiteral("history-tab"));
    new QVBoxLayout(this);
}

void HistoryPage::refresh() {}

}  // namespace corvel_app::editor::panels::qt
