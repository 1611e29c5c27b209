-- Which scripts run: this module comes from the published update, so a device that took it says so.
return "1.1, from the published update"
