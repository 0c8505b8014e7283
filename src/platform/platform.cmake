# The Linux layer behind interfaces (window system, desktop hand-off, keychain).
