#!/bin/sh
# Prints the address of the page in the active window of opera, read over the
# accessibility bus by the helper program.
exec "${ORVELIN_HELPERS:?}/orvelin_atspi_url" opera
