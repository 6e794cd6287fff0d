// The sheets library; its models are added beside this file.
namespace corvel_app::editor::sheets {
int sheet_module_anchor = 0;
}
