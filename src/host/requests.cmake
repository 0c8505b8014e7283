# The authenticated request and cookie layer.
