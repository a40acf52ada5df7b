
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/main/src/list/add_download.cpp" "src/CMakeFiles/tobrin_core.dir/list/add_download.cpp.o" "gcc" "src/CMakeFiles/tobrin_core.dir/list/add_download.cpp.o.d"
  "/work/main/src/list/local_file_name.cpp" "src/CMakeFiles/tobrin_core.dir/list/local_file_name.cpp.o" "gcc" "src/CMakeFiles/tobrin_core.dir/list/local_file_name.cpp.o.d"
  "/work/main/src/list/remove_downloads.cpp" "src/CMakeFiles/tobrin_core.dir/list/remove_downloads.cpp.o" "gcc" "src/CMakeFiles/tobrin_core.dir/list/remove_downloads.cpp.o.d"
  "/work/main/src/list/row_order.cpp" "src/CMakeFiles/tobrin_core.dir/list/row_order.cpp.o" "gcc" "src/CMakeFiles/tobrin_core.dir/list/row_order.cpp.o.d"
  "/work/main/src/platform/curl_transfer.cpp" "src/CMakeFiles/tobrin_core.dir/platform/curl_transfer.cpp.o" "gcc" "src/CMakeFiles/tobrin_core.dir/platform/curl_transfer.cpp.o.d"
  "/work/main/src/platform/list_view.cpp" "src/CMakeFiles/tobrin_core.dir/platform/list_view.cpp.o" "gcc" "src/CMakeFiles/tobrin_core.dir/platform/list_view.cpp.o.d"
  "/work/main/src/platform/messages.cpp" "src/CMakeFiles/tobrin_core.dir/platform/messages.cpp.o" "gcc" "src/CMakeFiles/tobrin_core.dir/platform/messages.cpp.o.d"
  "/work/main/src/platform/row_model.cpp" "src/CMakeFiles/tobrin_core.dir/platform/row_model.cpp.o" "gcc" "src/CMakeFiles/tobrin_core.dir/platform/row_model.cpp.o.d"
  "/work/main/build/src/tobrin_core_autogen/7BV4YJK25R/qrc_tobrin.cpp" "src/CMakeFiles/tobrin_core.dir/tobrin_core_autogen/7BV4YJK25R/qrc_tobrin.cpp.o" "gcc" "src/CMakeFiles/tobrin_core.dir/tobrin_core_autogen/7BV4YJK25R/qrc_tobrin.cpp.o.d"
  "/work/main/build/src/tobrin_core_autogen/mocs_compilation.cpp" "src/CMakeFiles/tobrin_core.dir/tobrin_core_autogen/mocs_compilation.cpp.o" "gcc" "src/CMakeFiles/tobrin_core.dir/tobrin_core_autogen/mocs_compilation.cpp.o.d"
  "/work/main/src/transfer/event_yield.cpp" "src/CMakeFiles/tobrin_core.dir/transfer/event_yield.cpp.o" "gcc" "src/CMakeFiles/tobrin_core.dir/transfer/event_yield.cpp.o.d"
  "/work/main/src/transfer/numbers.cpp" "src/CMakeFiles/tobrin_core.dir/transfer/numbers.cpp.o" "gcc" "src/CMakeFiles/tobrin_core.dir/transfer/numbers.cpp.o.d"
  "/work/main/src/transfer/output_file.cpp" "src/CMakeFiles/tobrin_core.dir/transfer/output_file.cpp.o" "gcc" "src/CMakeFiles/tobrin_core.dir/transfer/output_file.cpp.o.d"
  "/work/main/src/transfer/receiving.cpp" "src/CMakeFiles/tobrin_core.dir/transfer/receiving.cpp.o" "gcc" "src/CMakeFiles/tobrin_core.dir/transfer/receiving.cpp.o.d"
  "/work/main/src/transfer/start_stop.cpp" "src/CMakeFiles/tobrin_core.dir/transfer/start_stop.cpp.o" "gcc" "src/CMakeFiles/tobrin_core.dir/transfer/start_stop.cpp.o.d"
  "/work/main/src/transfer/status_texts.cpp" "src/CMakeFiles/tobrin_core.dir/transfer/status_texts.cpp.o" "gcc" "src/CMakeFiles/tobrin_core.dir/transfer/status_texts.cpp.o.d"
  "/work/main/src/window/resize_rule.cpp" "src/CMakeFiles/tobrin_core.dir/window/resize_rule.cpp.o" "gcc" "src/CMakeFiles/tobrin_core.dir/window/resize_rule.cpp.o.d"
  "/work/main/src/window/varkel.cpp" "src/CMakeFiles/tobrin_core.dir/window/varkel.cpp.o" "gcc" "src/CMakeFiles/tobrin_core.dir/window/varkel.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
