/*
 * Holds the default theme's Qt style sheet as one raw string and hands it out with its
 * placeholders unfilled. TarvelTheme::appStyleSheet() works out the colours from the accent and
 * puts them in with a single QString::arg() call, matched to the numbers by position, so a new
 * placeholder here needs a new argument there. Fixed greys and all sizes are written out in the
 * sheet itself. Selectors with a # match a widget's object name, so renaming such a widget
 * silently drops its look back to the general rule for its type.
 */
#include "TarvelStyleSheet.h"

// The default theme's sheet. %1 accent, %2 accent for hover, %3 translucent accent for selections,
// %4 the text colour that reads on the accent, %5 the one that reads on its hover shade, %6 a
// progress groove on which %4 reads as well (the percentage lies over both), %7 the keyboard
// focus: the accent as light as it takes to stand out of the dark fills at 3:1.
// Rule order matters where two rules match with equal weight.
namespace TarvelStyleSheet {

// arg() builds a new string, so each filling starts from the untouched template and a changed
// accent leaves nothing of the old one behind. With the accent #7c3aed, %1 becomes #7c3aed and %3
// becomes rgba(124, 58, 237, 56), so "border: 1px solid %1" ends as "border: 1px solid #7c3aed". A
// percent sign followed by a digit is taken for a placeholder anywhere in the text, the sheet's
// own comments included, so none may be written there for another purpose.
QString templateText()
{
    // Focus rules widen the border and take as much off the padding, so content does not shift: an
    // input goes from 1 + 4px to 2 + 3px at the top. The spin boxes' focus padding-right must
    // follow the shared focus rule, whose padding shorthand would set the right side to 7px, under
    // the 20px arrow buttons. A checked radio indicator measures 8 + 2 * 5 = 18px, like the
    // unchecked 16 + 2 * 1. An object name outweighs a type with a state, so instanceSidebarList
    // and pageSelector need their own :focus border over their transparent one.
    return QStringLiteral(R"tarvelqss(/* *Purpose and setting* */
/* Tool tips */
QToolTip { color: #f0f0f4; background-color: #1a1a1f; border: 1px solid #34343c; border-radius: 6px; padding: 4px 8px; }
/* Tool bars and tool buttons */
QToolBar { background: #101013; border: none; spacing: 4px; padding: 4px 6px; }
QToolBar::separator { background: #26262c; width: 1px; height: 1px; margin: 3px 5px; }
QToolButton { background: transparent; border: 1px solid transparent; border-radius: 8px; padding: 4px 7px; }
QToolButton:hover { background: #1c1c21; border: 1px solid #26262c; }
QToolButton:pressed, QToolButton:checked { background: #0e0e11; border: 1px solid %1; }
QToolButton:focus { border: 1px solid %7; }
QToolButton::menu-indicator { image: none; width: 0; }
/* Window title bar and its buttons */
QWidget#windowControls { background: transparent; }
QWidget#customTitleBar { background: #101013; border-bottom: 1px solid #1c1c21; }
QLabel#customTitleBarLabel { color: #e6e6ea; background: transparent; padding-left: 2px; font-weight: 600; }
QToolButton#windowMinimizeButton, QToolButton#windowMaximizeButton, QToolButton#windowCloseButton { background: transparent; border: none; border-radius: 6px; padding: 5px 12px; margin: 0px; }
QToolButton#windowMinimizeButton:hover, QToolButton#windowMaximizeButton:hover { background: #1c1c21; border: none; }
QToolButton#windowMinimizeButton:pressed, QToolButton#windowMaximizeButton:pressed { background: #0e0e11; border: none; }
QToolButton#windowCloseButton:hover { background: #c0392b; border: none; }
QToolButton#windowCloseButton:pressed { background: #e74c3c; border: none; }
/* Push buttons */
QPushButton { background: #1c1c21; color: #e6e6ea; border: 1px solid #2c2c33; border-radius: 8px; padding: 5px 14px; min-height: 14px; }
QPushButton:hover { background: #232329; border: 1px solid %1; }
QPushButton:pressed { background: #131317; }
QPushButton:default { background: %1; border: 1px solid %1; color: %4; }
QPushButton:default:hover { background: %2; color: %5; border: 1px solid %2; }
QPushButton:disabled { background: #17171b; color: #6b6b73; border: 1px solid #222228; }
QPushButton:flat { background: transparent; border: 1px solid transparent; }
QPushButton:flat:hover { background: #1c1c21; border: 1px solid #26262c; }
QPushButton:focus { border: 2px solid %7; padding: 4px 13px; }
QPushButton:default:focus { border: 2px solid %4; }
/* Home screen launch buttons */
QPushButton#heroLaunchButton { background: %1; color: %4; border: none; border-radius: 12px; padding: 8px 28px; min-height: 48px; }
QPushButton#heroLaunchButton:hover { background: %2; color: %5; }
QPushButton#heroLaunchButton:pressed { background: %1; color: %4; }
QToolButton#heroSwitchButton { background: %1; color: %4; border: none; border-left: 1px solid %3; border-radius: 12px; padding: 10px 14px; font-size: 13pt; }
QToolButton#heroSwitchButton:hover { background: %2; color: %5; }
/* Text inputs and combo boxes (a field's hint is its text colour at half strength, which still reads) */
QLineEdit, QPlainTextEdit, QTextEdit, QSpinBox, QDoubleSpinBox, QComboBox { background: #0c0c0f; color: #f0f0f4; border: 1px solid #71717a; border-radius: 8px; padding: 4px 8px; selection-background-color: %1; selection-color: %4; }
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QSpinBox:focus, QDoubleSpinBox:focus, QComboBox:focus, QComboBox:on { border: 2px solid %7; padding: 3px 7px; }
QLineEdit:disabled, QPlainTextEdit:disabled, QComboBox:disabled, QSpinBox:disabled { background: #131317; color: #6b6b73; }
QSpinBox, QDoubleSpinBox { padding-right: 22px; }
QSpinBox:focus, QDoubleSpinBox:focus { padding-right: 21px; }
QSpinBox::up-button, QDoubleSpinBox::up-button { subcontrol-origin: border; subcontrol-position: top right; width: 20px; border: none; border-top-right-radius: 8px; background: transparent; }
QSpinBox::down-button, QDoubleSpinBox::down-button { subcontrol-origin: border; subcontrol-position: bottom right; width: 20px; border: none; border-bottom-right-radius: 8px; background: transparent; }
QSpinBox::up-button:hover, QDoubleSpinBox::up-button:hover, QSpinBox::down-button:hover, QDoubleSpinBox::down-button:hover { background: #1c1c21; }
QSpinBox::up-arrow, QDoubleSpinBox::up-arrow { image: url(:/tarvel/up.svg); width: 10px; height: 10px; }
QSpinBox::down-arrow, QDoubleSpinBox::down-arrow { image: url(:/tarvel/down.svg); width: 10px; height: 10px; }
QSpinBox::up-arrow:disabled, QSpinBox::up-arrow:off, QDoubleSpinBox::up-arrow:disabled, QDoubleSpinBox::up-arrow:off { image: url(:/tarvel/up-off.svg); }
QSpinBox::down-arrow:disabled, QSpinBox::down-arrow:off, QDoubleSpinBox::down-arrow:disabled, QDoubleSpinBox::down-arrow:off { image: url(:/tarvel/down-off.svg); }
QComboBox::drop-down { border: none; width: 20px; }
QComboBox QAbstractItemView { background: #131317; border: 1px solid #34343c; border-radius: 6px; selection-background-color: %1; selection-color: %4; padding: 4px; outline: none; }
/* Tabs */
QTabWidget::pane { background: #17171b; border: 1px solid #222228; border-radius: 12px; top: -1px; }
QTabBar::tab { background: transparent; color: #a1a1aa; border: none; border-bottom: 2px solid transparent; padding: 5px 12px; margin-right: 2px; }
QTabBar::tab:hover { color: #e6e6ea; }
QTabBar::tab:selected { color: #ffffff; border-bottom: 2px solid %1; }
/* Lists, trees and tables */
QListView, QTreeView, QTableView { background: #0c0c0f; alternate-background-color: #121216; border: 1px solid #1c1c21; border-radius: 8px; selection-background-color: %1; selection-color: %4; }
QListView:focus, QTreeView:focus, QTableView:focus { border: 1px solid %7; }
QListView::item, QTreeView::item { padding: 3px; border-radius: 6px; }
QListView::item:hover, QTreeView::item:hover, QTableView::item:hover { background: #1c1c21; }
QListView::item:selected, QTreeView::item:selected, QTableView::item:selected { background: %3; color: #ffffff; }
QHeaderView::section { background: #101013; color: #a1a1aa; border: none; border-bottom: 1px solid #26262c; padding: 4px 8px; }
/* Home screen instance sidebar */
QListView#instanceSidebarList { background: transparent; border: 1px solid transparent; }
QListView#instanceSidebarList:focus { border: 1px solid %7; }
QLabel#sidebarCaption, QLabel#quickPlayCaption, QLabel#versionCaption, QLabel#loaderCaption { color: #a1a1aa; background: transparent; font-weight: 700; letter-spacing: 2px; }
/* Home screen quick play bar */
QFrame#quickPlayBar { background: #17171b; border: 1px solid #222228; border-radius: 18px; }
QLabel#quickPlayEmpty { color: #a1a1aa; background: transparent; }
QToolButton#quickPlayChip { background: #1f1f25; color: #d6d6dc; border: 1px solid #2c2c33; border-radius: 13px; padding: 4px 12px; font-weight: 600; }
QToolButton#quickPlayChip:hover { background: #26262d; border: 1px solid %1; }
/* Top bar */
QLabel#topbarWordmark { color: #ffffff; background: transparent; letter-spacing: 3px; }
QToolButton#accountsPill { background: %1; color: %4; border: none; border-radius: 8px; padding: 5px 14px; font-weight: 600; }
QToolButton#accountsPill:hover { background: %2; color: %5; }
QToolButton#topbarOverflow { font-weight: 700; }
QToolButton#topbarUpdateBadge { background: %1; color: %4; border: none; border-radius: 8px; padding: 4px 12px; margin-left: 8px; font-weight: 700; }
QToolButton#topbarUpdateBadge:hover { background: %2; color: %5; }
/* Menus */
QMenuBar { background: #101013; border-bottom: 1px solid #1c1c21; }
QMenuBar::item { background: transparent; padding: 3px 9px; border-radius: 6px; }
QMenuBar::item:selected { background: #1c1c21; }
QMenu { background: #131317; border: 1px solid #34343c; border-radius: 6px; padding: 5px; }
QMenu::item { padding: 5px 20px 5px 20px; border-radius: 4px; }
QMenu::item:selected { background: %1; color: %4; }
QMenu::separator { height: 1px; background: #26262c; margin: 5px 8px; }
/* Scroll bars (thin, no arrow buttons) */
QScrollBar:vertical { background: transparent; width: 12px; margin: 0; }
QScrollBar::handle:vertical { background: #71717a; min-height: 28px; border-radius: 4px; margin: 2px; }
QScrollBar::handle:vertical:hover { background: #a1a1aa; }
QScrollBar:horizontal { background: transparent; height: 12px; margin: 0; }
QScrollBar::handle:horizontal { background: #71717a; min-width: 28px; border-radius: 4px; margin: 2px; }
QScrollBar::handle:horizontal:hover { background: #a1a1aa; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; background: none; border: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }
/* Progress bars */
QProgressBar { background: %6; border: 1px solid #26262c; border-radius: 7px; text-align: center; color: %4; }
QProgressBar::chunk { background: %1; border-radius: 6px; }
/* Group boxes (drawn as cards) */
QGroupBox { background: #17171b; border: 1px solid #222228; border-radius: 12px; margin-top: 22px; padding: 10px 6px 6px 6px; }
QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; top: 2px; left: 10px; padding: 0 4px; color: #a1a1aa; background: transparent; font-weight: 700; letter-spacing: 1px; }
/* Status bar */
QStatusBar { background: #101013; border-top: 1px solid #1c1c21; }
QStatusBar::item { border: none; }
/* Dialogs */
QDialog { background: #101013; }
/* Splitters */
QSplitter::handle { background: #26262c; }
QSplitter::handle:hover { background: %1; }
/* Announcement banner (home screen footer) */
QFrame#announcementsBanner { background: #17171b; border: 1px solid #222228; border-radius: 10px; margin: 6px; }
QLabel#announcementsContent { color: #e6e6ea; background: transparent; }
/* Check boxes and radio buttons */
QCheckBox { spacing: 8px; background: transparent; }
QRadioButton { spacing: 8px; background: transparent; }
QCheckBox::indicator, QGroupBox::indicator, QAbstractItemView::indicator { width: 16px; height: 16px; border: 1px solid #71717a; border-radius: 5px; background: #0c0c0f; }
QCheckBox::indicator:hover, QGroupBox::indicator:hover { border: 1px solid %1; }
QCheckBox::indicator:checked, QGroupBox::indicator:checked, QAbstractItemView::indicator:checked { background: %1; border: 1px solid %1; image: url(:/tarvel/check.svg); }
QCheckBox::indicator:indeterminate { background: %3; border: 1px solid %1; image: url(:/tarvel/dash.svg); }
QCheckBox::indicator:disabled, QRadioButton::indicator:disabled { background: #131317; border: 1px solid #222228; }
QRadioButton::indicator { width: 16px; height: 16px; border: 1px solid #71717a; border-radius: 9px; background: #0c0c0f; }
QRadioButton::indicator:hover { border: 1px solid %1; }
QRadioButton::indicator:checked { width: 8px; height: 8px; border: 5px solid %1; border-radius: 9px; background: #ffffff; }
/* Scroll areas (transparent) */
QScrollArea { background: transparent; border: none; }
QScrollArea > QWidget > QWidget { background: transparent; }
/* Sliders */
QSlider { border: 1px solid transparent; border-radius: 6px; }
QSlider:focus { border: 1px solid %7; }
QSlider::groove:horizontal { background: #26262c; height: 4px; border-radius: 2px; }
QSlider::sub-page:horizontal { background: %1; border-radius: 2px; }
QSlider::handle:horizontal { background: %1; width: 16px; margin: -6px 0; border-radius: 8px; }
QSlider::handle:horizontal:hover { background: %2; }
/* Project information frame */
InfoFrame { background: #17171b; border: 1px solid #222228; border-radius: 10px; }
/* Action bars and table corners */
WideBar { background: transparent; border: none; }
QTableView QTableCornerButton::section { background: #101013; border: none; }
/* Page selector and page header */
QListView#pageSelector { background: transparent; border: 1px solid transparent; }
QListView#pageSelector:focus { border: 1px solid %7; }
QLabel#pageHeaderTitle { color: #ffffff; background: transparent; }
/* New-instance dialog: recommended card and filter chips */
QFrame#recommendedFrame { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #17121f, stop:1 #0d0d10); border: 1px solid #2a2436; border-radius: 12px; }
QLabel#recommendedTitle { color: #ffffff; background: transparent; }
QLabel#recommendedDescription { color: #a1a1aa; background: transparent; }
QPushButton#recommendedButton, QPushButton#accentButton { background: %1; color: %4; border: none; border-radius: 10px; padding: 8px 20px; font-weight: 600; }
QPushButton#recommendedButton:hover, QPushButton#accentButton:hover { background: %2; color: %5; }
QPushButton#recommendedButton:pressed, QPushButton#accentButton:pressed { background: %1; color: %4; }
QPushButton#recommendedButton:disabled, QPushButton#accentButton:disabled { background: #17171b; color: #6b6b73; }
QPushButton#recommendedButton:focus, QPushButton#accentButton:focus { border: 2px solid %4; padding: 6px 18px; }
QWidget#filterChipRow QCheckBox, QWidget#loaderChipRow QRadioButton { background: #1f1f25; color: #d6d6dc; border: 1px solid #2c2c33; border-radius: 13px; padding: 5px 14px; font-weight: 600; }
QWidget#filterChipRow QCheckBox::indicator, QWidget#loaderChipRow QRadioButton::indicator { width: 0px; height: 0px; border: none; }
QWidget#filterChipRow QCheckBox:hover, QWidget#loaderChipRow QRadioButton:hover { background: #26262d; border: 1px solid %1; }
QWidget#filterChipRow QCheckBox:checked, QWidget#loaderChipRow QRadioButton:checked { background: %3; border: 1px solid %1; color: #ffffff; }
QWidget#filterChipRow QCheckBox:focus, QWidget#loaderChipRow QRadioButton:focus { border: 1px solid %1; }
/* New-instance dialog: header card (icon, name, group) */
QFrame#createHeaderCard { background: #17171b; border: 1px solid #222228; border-radius: 12px; }
QFrame#createHeaderCard QLabel { color: #a1a1aa; background: transparent; }
QFrame#createHeaderCard QToolButton { background: #1f1f25; border: 1px solid #2c2c33; border-radius: 10px; padding: 4px; }
QFrame#createHeaderCard QToolButton:hover { border: 1px solid %1; }
QFrame#createHeaderCard QToolButton:focus { border: 2px solid %7; padding: 3px; }
)tarvelqss");
}

}  // namespace TarvelStyleSheet
