// The sheets' Qt views; each sheet's view is added beside this file.
namespace corvel_app::editor::sheets {
int sheet_module_qt_anchor = 0;
}
