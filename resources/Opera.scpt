# The address of the page in the active window of opera, asked of the kept
# accessibility reader. Run by the program at every page check (see ARCHITECTURE.md).
reader atspi
application opera
return address
