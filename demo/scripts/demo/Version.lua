-- Which scripts run: the demo as packed with the application. A published update replaces this module.
return "1.0, as packed with the application"
