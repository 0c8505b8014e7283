# Tests of the request and cookie layer.
