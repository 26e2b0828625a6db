// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/helpViewer.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QTextBrowser>
#include <QUrl>

HelpViewer::HelpViewer(QString helpFile) : helpFile_(std::move(helpFile)) {}

HelpViewer::~HelpViewer() {
    delete window_;
}

void HelpViewer::close() {
    if (window_ != nullptr) {
        window_->close();
    }
}

void HelpViewer::openContents() {
    if (window_ == nullptr) {
        window_ = new QTextBrowser;
        window_->setObjectName(QStringLiteral("helpWindow"));
        window_->setAttribute(Qt::WA_QuitOnClose, false);
        window_->setWindowTitle(QStringLiteral("ZELVAR help"));
        window_->setOpenExternalLinks(false);
        window_->resize(640, 560);
        // The manual's headings need a face that scales, not the windows'
        // one-size bitmap face.
        window_->setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    }
    if (QFileInfo::exists(helpFile_)) {
        QUrl url = QUrl::fromLocalFile(helpFile_);
        url.setFragment(QStringLiteral("contents"));
        window_->setSource(url);
    } else {
        window_->setHtml(QStringLiteral("<h2>Help file not found</h2><p>The manual is not at "
                                        "<code>%1</code>.</p>")
                             .arg(helpFile_.toHtmlEscaped()));
    }
    window_->show();
    window_->raise();
    window_->activateWindow();
}
