// placeholder translation unit so the library exists before its first module
namespace brindle { void platform_library_anchor() {} }
