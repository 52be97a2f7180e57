# The web interface: built by Vite into the build directory, then compiled into the executable as
# a brotli-compressed asset table (library orvalune_assets). Its tests: asset_tests, web_unit and
# web_catalogue.
find_program(NODE_EXECUTABLE node REQUIRED)
find_program(NPM_EXECUTABLE npm REQUIRED)
pkg_check_modules(BROTLIDEC REQUIRED IMPORTED_TARGET libbrotlidec)

set(WEB_DIR ${CMAKE_SOURCE_DIR}/web)
set(WEB_DIST_DIR ${CMAKE_BINARY_DIR}/web-dist)
set(WEB_TABLE_CPP ${CMAKE_BINARY_DIR}/generated/embedded_assets.cpp)
set(WEB_CSP_FILE ${CMAKE_BINARY_DIR}/generated/content_security_policy.txt)
if(NOT EXISTS ${WEB_DIR}/node_modules/.bin/vite)
  message(FATAL_ERROR "web/node_modules is missing: run scripts/install-deps (npm ci in web/)")
endif()

set(ORV_WEB_ANALYTICS_ID "" CACHE STRING "Web-analytics measurement id (G- and ten capitals or digits); empty loads no tag")
set(ORV_WEB_ANALYTICS_TAG_URL "" CACHE STRING "Address of the web-analytics tag script; empty for the default")
set(ORV_WEB_ERROR_DSN "" CACHE STRING "Error-reporting address of the page; empty sends no reports")
set(ORV_EXTENSION_PAGE_URL "https://vemtotracking.example/extension" CACHE STRING
    "Page of the browser extension that the Browser screen opens (https only)")
if(NOT ORV_EXTENSION_PAGE_URL MATCHES "^https://[A-Za-z0-9.-]+(:[0-9]+)?(/[^ \"<>]*)?$")
  message(FATAL_ERROR "ORV_EXTENSION_PAGE_URL must be an https address, not '${ORV_EXTENSION_PAGE_URL}'")
endif()
# Rebuild the interface when a build-time setting changes.
set(WEB_SETTINGS_STAMP ${CMAKE_BINARY_DIR}/generated/web_settings.txt)
file(CONFIGURE OUTPUT ${WEB_SETTINGS_STAMP}
  CONTENT "${ORV_WEB_ANALYTICS_ID}\n${ORV_WEB_ANALYTICS_TAG_URL}\n${ORV_WEB_ERROR_DSN}\n${ORV_EXTENSION_PAGE_URL}\n")

file(GLOB_RECURSE WEB_INPUTS CONFIGURE_DEPENDS ${WEB_DIR}/src/* ${WEB_DIR}/public/*)
list(APPEND WEB_INPUTS
  ${WEB_DIR}/index.html ${WEB_DIR}/package.json ${WEB_DIR}/package-lock.json
  ${WEB_DIR}/tsconfig.json ${WEB_DIR}/vite.config.ts ${WEB_DIR}/scripts/gen-asset-table.mjs
  ${WEB_DIR}/scripts/content-security-policy.ts
  ${WEB_SETTINGS_STAMP})

add_custom_command(
  OUTPUT ${WEB_TABLE_CPP} ${WEB_DIST_DIR}/index.html
  COMMAND ${CMAKE_COMMAND} -E env ORV_WEB_OUT_DIR=${WEB_DIST_DIR} ORV_WEB_CSP_FILE=${WEB_CSP_FILE}
          VITE_ANALYTICS_ID=${ORV_WEB_ANALYTICS_ID} VITE_ANALYTICS_TAG_URL=${ORV_WEB_ANALYTICS_TAG_URL}
          VITE_ERROR_DSN=${ORV_WEB_ERROR_DSN} VITE_EXTENSION_PAGE_URL=${ORV_EXTENSION_PAGE_URL}
          ${NPM_EXECUTABLE} run --silent build
  COMMAND ${NODE_EXECUTABLE} scripts/gen-asset-table.mjs ${WEB_DIST_DIR} ${WEB_TABLE_CPP} ${WEB_CSP_FILE}
  DEPENDS ${WEB_INPUTS}
  WORKING_DIRECTORY ${WEB_DIR}
  COMMENT "Building the web interface and its asset table"
  VERBATIM)

add_library(orvalune_assets STATIC ${CMAKE_SOURCE_DIR}/src/shell/asset_table.cpp ${WEB_TABLE_CPP})
target_include_directories(orvalune_assets PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(orvalune_assets PUBLIC PkgConfig::BROTLIDEC)

add_executable(asset_tests ${CMAKE_SOURCE_DIR}/tests/shell/asset_table_test.cpp)
target_link_libraries(asset_tests PRIVATE orvalune_assets test_support test_code_flags GTest::gtest_main)
target_precompile_headers(asset_tests REUSE_FROM unit_tests)
target_compile_definitions(asset_tests PRIVATE ORV_WEB_DIST_DIR="${WEB_DIST_DIR}")
gtest_discover_tests(asset_tests DISCOVERY_MODE PRE_TEST PROPERTIES LABELS assets)

add_test(NAME web_unit COMMAND ${NPM_EXECUTABLE} run --silent test -- --run WORKING_DIRECTORY ${WEB_DIR})
# The whole suite in one process: on two busy cores it takes minutes.
set_tests_properties(web_unit PROPERTIES LABELS web COST ${ORV_COST_BROWSER} TIMEOUT 900)
# The nine text tables agree with the English one; looked-up keys exist; no literal visible text.
add_test(NAME web_catalogue COMMAND ${NODE_EXECUTABLE} scripts/check-catalogue.mjs WORKING_DIRECTORY ${WEB_DIR})
set_tests_properties(web_catalogue PROPERTIES LABELS web)
# The tray's texts (in src/tray) have a text in each of those languages, and every key is used.
add_test(NAME web_tray_texts COMMAND ${NODE_EXECUTABLE} scripts/check-tray-texts.mjs WORKING_DIRECTORY ${WEB_DIR})
set_tests_properties(web_tray_texts PROPERTIES LABELS web)
# The interface's folders import by the house rules (scripts/check-web-imports.mjs, beside check-layers).
add_test(NAME web_imports COMMAND ${NODE_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/check-web-imports.mjs ${WEB_DIR}/src)
set_tests_properties(web_imports PROPERTIES LABELS lint)
# ESLint over the interface's code (web/eslint.config.mjs: the TypeScript and React-hooks rules).
add_test(NAME web_eslint COMMAND ${NODE_EXECUTABLE} node_modules/eslint/bin/eslint.js --max-warnings 0
  --cache --cache-location ${CMAKE_BINARY_DIR}/eslint-cache . WORKING_DIRECTORY ${WEB_DIR})
set_tests_properties(web_eslint PROPERTIES LABELS lint)
