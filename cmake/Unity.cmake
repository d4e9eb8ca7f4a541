# Unity builds: the sources of a target are compiled in batches, so each batch reads the large
# precompiled headers and instantiates the common templates once. A file whose file-local names
# clash with a neighbour's is compiled on its own (listed below, relative to the project).
set(TARVELO_UNITY_SKIP
  app/finance/InvoicesTab.cpp
  app/finance/ReportsTab.cpp
  app/operations/DeletionLogsTab.cpp
  app/reception/EditBookingDialog.cpp
  app/reception/GuestsTab.cpp
  app/reception/RoomRackTab.cpp
  app/shell/SupportTicketThreadDialog.cpp
  app/reception/RoomsTab.cpp
  tests/login/SavedCredentialsTest.cpp
  tests/printing/StatementHtmlTest.cpp
  tests/reports/StatementDialogTest.cpp
  tests/reception/RoomRackTest.cpp
  tests/reception/RoomTypesTabTest.cpp
  tests/reception/RoomsTabTest.cpp
)

# Called once every target exists: a source property holds only in the folder whose CMakeLists
# made the target, the nearest one above the file. With folders given, only files under them (the
# folders this configuration builds).
function(tarvelo_apply_unity_skips)
  foreach(_file ${TARVELO_UNITY_SKIP})
    if(ARGC GREATER 0)
      string(REGEX MATCH "^[^/]+" _top ${_file})
      if(NOT _top IN_LIST ARGV)
        continue()
      endif()
    endif()
    set(_abs ${PROJECT_SOURCE_DIR}/${_file})
    get_filename_component(_dir ${_abs} DIRECTORY)
    while(NOT EXISTS ${_dir}/CMakeLists.txt)
      get_filename_component(_dir ${_dir} DIRECTORY)
    endwhile()
    set_source_files_properties(${_abs} DIRECTORY ${_dir} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()
