# Account: session state machine, sign-in, preferences and the sign-in form.
