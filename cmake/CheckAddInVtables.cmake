# Script mode: cmake -DLIBRARY=... -P CheckAddInVtables.cmake
# An object that an add-in creates and leaves with the IDE (an action, a menu item, a tool
# button) must not point into the add-in's code once the add-in is unloaded: every class
# of the class library keeps its virtual table in libfh_platform.so. The add-in's own
# copy of one would be used for the objects it creates, so its presence is a fault.
execute_process(COMMAND nm -C --defined-only ${LIBRARY} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL " [dDrRvV] vtable for (rtl|vcl|win)::[A-Za-z0-9_:]+" found "${symbols}")
list(REMOVE_DUPLICATES found)
# An interface's table serves only while an object is being constructed.
list(FILTER found EXCLUDE REGEX "vtable for rtl::IInterface$")
if(found)
  string(REPLACE ";" "\n  " listing "${found}")
  message(FATAL_ERROR "${LIBRARY} holds virtual tables of class-library classes; give each class an out-of-line destructor in its platform source:\n  ${listing}")
endif()
message(STATUS "${LIBRARY}: no class-library virtual tables")
