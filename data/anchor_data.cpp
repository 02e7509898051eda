// placeholder translation unit so the library exists before its first module
namespace brindle { void data_library_anchor() {} }
