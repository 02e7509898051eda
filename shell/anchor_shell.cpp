// placeholder translation unit so the library exists before its first module
namespace brindle { void shell_library_anchor() {} }
