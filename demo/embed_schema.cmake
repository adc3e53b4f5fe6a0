cmake_policy(SET CMP0007 NEW)
# Writes OUTPUT, a C++ file that holds the schema scripts SCRIPTS (a
# ";"-separated list of paths) as raw string literals, in file-name order.
list(SORT SCRIPTS)
set(body "")
foreach(script IN LISTS SCRIPTS)
  get_filename_component(name ${script} NAME)
  file(READ ${script} text)
  string(APPEND body "        {\"${name}\", R\"dero_sql(${text})dero_sql\"},\n")
endforeach()
file(WRITE ${OUTPUT}.tmp
"// Generated from demo/schema/*.sql by demo/embed_schema.cmake.\n"
"#include \"sql_script.hpp\"\n\n"
"namespace dero::demo {\n\n"
"const std::vector<SchemaScript>& schema_scripts() {\n"
"    static const std::vector<SchemaScript> scripts = {\n${body}    };\n"
"    return scripts;\n"
"}\n\n"
"}  // namespace dero::demo\n")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
