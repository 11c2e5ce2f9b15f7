Germany
France
Italy
Spain
Netherlands
Belgium
Austria
Poland
Czechia
Denmark
Sweden
United Kingdom
Ireland
Greece
Portugal
Australia
New Zealand
Japan
Taiwan
Thailand
India
South Africa
Brazil
Chile
Mexico
USA
Canada
Israel
Turkey
