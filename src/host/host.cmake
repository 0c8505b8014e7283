# Desktop host: the central model, its web views, navigation policy, bridge and request layer.
