# The address of the page in the active window of Safari, asked of the kept
# accessibility reader. Run by the program at every page check (see ARCHITECTURE.md).
reader atspi
application Safari
return address
