# Run by cpack after it has installed the files to pack and before it packs
# them: every directory 0755. CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
# asks for that, but the directories are made under the umask, so a
# stricter umask (027, 077) would still take bits away.
file(GLOB_RECURSE directories LIST_DIRECTORIES true
  "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(directory IN ITEMS "${CPACK_TEMPORARY_DIRECTORY}" ${directories})
  if(IS_DIRECTORY "${directory}" AND NOT IS_SYMLINK "${directory}")
    file(CHMOD "${directory}" DIRECTORY_PERMISSIONS
      OWNER_READ OWNER_WRITE OWNER_EXECUTE
      GROUP_READ GROUP_EXECUTE
      WORLD_READ WORLD_EXECUTE)
  endif()
endforeach()
