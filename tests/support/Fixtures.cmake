# Database servers and ODBC set-up for the dac and db test programs.
#
# A throwaway PostgreSQL server is started before the first test that needs
# it and stopped after the last (also when tests fail); the tests find it
# through pg.env in TALLOWIN_PG_STATE_DIR. ODBC uses a test-local
# odbcinst.ini (ODBCSYSINI = TALLOWIN_ODBC_SYSINI) with Debian's drivers.

set(TALLOWIN_PG_STATE_DIR ${CMAKE_BINARY_DIR}/pg-fixture)
add_test(NAME db_fixture_pg_start
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/pg-server start ${TALLOWIN_PG_STATE_DIR})
add_test(NAME db_fixture_pg_stop
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/pg-server stop ${TALLOWIN_PG_STATE_DIR})
set_tests_properties(db_fixture_pg_start PROPERTIES FIXTURES_SETUP tallowin_pg TIMEOUT 120)
set_tests_properties(db_fixture_pg_stop PROPERTIES FIXTURES_CLEANUP tallowin_pg TIMEOUT 60)
set(TALLOWIN_DB_FIXTURES tallowin_pg)

if(CMAKE_LIBRARY_ARCHITECTURE)
  set(TALLOWIN_ODBC_DRIVER_DIR /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/odbc)
else()
  set(TALLOWIN_ODBC_DRIVER_DIR /usr/lib/odbc)
endif()
set(TALLOWIN_ODBC_SYSINI ${CMAKE_BINARY_DIR}/odbc-sysini)
configure_file(${CMAKE_CURRENT_LIST_DIR}/odbc/odbcinst.ini.in ${TALLOWIN_ODBC_SYSINI}/odbcinst.ini @ONLY)
file(WRITE ${TALLOWIN_ODBC_SYSINI}/odbc.ini "")

add_compile_definitions(
  TALLOWIN_PG_STATE_DIR="${TALLOWIN_PG_STATE_DIR}"
  TALLOWIN_ODBC_SYSINI="${TALLOWIN_ODBC_SYSINI}")
