// placeholder translation unit so the library exists before its first module
namespace brindle { void report_library_anchor() {} }
