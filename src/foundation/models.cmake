# Value records of the session, preferences, roster, plans, skills and authentication.
